# Installing like a desktop program: `cmake --install build --prefix P` puts the programs in
# P/bin, the crash watchdog in P/libexec/varnok/ (where the program looks for it), and the
# menu entry, the icon theme's pictures, the AppStream metainfo, the manual pages and the
# delivered database under P/share, and the user service in P/lib/systemd/user.
# tools/package makes a Debian package of the same tree.
set(VARNOK_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(VARNOK_STAGED ${CMAKE_BINARY_DIR}/packaging)

# The icon's PNG sizes, drawn by the program's own icon code so they match the tray.
find_package(Qt6 REQUIRED COMPONENTS Gui)
add_executable(varnok-icon tools/varnok-icon.cpp src/platform/qt/ProgramIcon.cpp)
set_target_properties(varnok-icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_include_directories(varnok-icon PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(varnok-icon PRIVATE Qt6::Gui)

set(VARNOK_ICON_SIZES 16 22 24 32 48 64 128 256)
set(VARNOK_ICON_PNGS)
foreach(side ${VARNOK_ICON_SIZES})
  list(APPEND VARNOK_ICON_PNGS ${VARNOK_STAGED}/icons/${side}x${side}/apps/varnok.png)
endforeach()
add_custom_command(OUTPUT ${VARNOK_ICON_PNGS}
  COMMAND varnok-icon ${VARNOK_STAGED}/icons
  DEPENDS varnok-icon
  COMMENT "Icon pictures"
  VERBATIM)

# The database a new user is given: varnok-db's delivered one, with the default secrets
# whatever the builder's environment holds.
set(VARNOK_TEMPLATE ${VARNOK_STAGED}/UsbConfig.mdb)
add_custom_command(OUTPUT ${VARNOK_TEMPLATE}
  COMMAND ${CMAKE_COMMAND} -E env --unset=VARNOK_DB_PASSWORD --unset=VARNOK_CIPHER_KEY
          $<TARGET_FILE:varnok-db> init ${VARNOK_TEMPLATE} --force
  DEPENDS varnok-db
  COMMENT "Delivered database template"
  VERBATIM)

# Manual pages compressed as Debian wants them: best, and without a time stamp.
set(VARNOK_MAN_PAGES)
foreach(page varnok varnok-db)
  set(gz ${VARNOK_STAGED}/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${VARNOK_PACKAGING}/${page}.1 ${gz}
    DEPENDS ${VARNOK_PACKAGING}/${page}.1
    VERBATIM)
  list(APPEND VARNOK_MAN_PAGES ${gz})
endforeach()

add_custom_target(install-files ALL DEPENDS ${VARNOK_ICON_PNGS} ${VARNOK_TEMPLATE} ${VARNOK_MAN_PAGES})

install(TARGETS varnok varnok-db RUNTIME DESTINATION bin)
install(TARGETS varnok-watchdog RUNTIME DESTINATION libexec/varnok)
install(FILES ${VARNOK_PACKAGING}/varnok.desktop DESTINATION share/applications)
install(FILES ${VARNOK_PACKAGING}/org.varnok.varnok.metainfo.xml DESTINATION share/metainfo)
install(FILES ${VARNOK_PACKAGING}/varnok.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(side ${VARNOK_ICON_SIZES})
  install(FILES ${VARNOK_STAGED}/icons/${side}x${side}/apps/varnok.png
          DESTINATION share/icons/hicolor/${side}x${side}/apps)
endforeach()
install(FILES ${VARNOK_MAN_PAGES} DESTINATION share/man/man1)
install(FILES ${VARNOK_TEMPLATE} DESTINATION share/varnok)
# The user service names the program by the prefix it is installed under, known only then.
install(CODE "configure_file(\"${VARNOK_PACKAGING}/varnok.service.in\"
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/user/varnok.service\" @ONLY)")
