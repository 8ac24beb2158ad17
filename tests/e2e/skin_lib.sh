# Helpers of the end-to-end tests of the drawn frames, on top of lib.sh: the settings window,
# the device list and the logon dialog draw their own title bar (31 pixels, the icon at the
# left, the caption buttons 18 pixels square at the right, the close button rightmost).

# skin_title_xy WINDOW: a point of the title bar clear of the icon and the buttons, as "X Y".
skin_title_xy() {
  local x y
  read -r x y _ <<<"$(e2e_geometry "$1")"
  echo $((x + 60)) $((y + 12))
}
# skin_close_xy WINDOW: the middle of the close button, as "X Y".
skin_close_xy() {
  local x y w
  read -r x y w _ <<<"$(e2e_geometry "$1")"
  echo $((x + w - 13)) $((y + 15))
}

# skin_drag WINDOW DX DY: presses the left button on the title, moves by a pixel (the move
# starts from where the pointer is then), by (DX, DY) in ten steps and lets go; the window
# manager (or the program, over the lock) moves the window. Either follows pointer motion
# only once it has taken the move over, which a loaded machine may do after the last step:
# the pointer stirs at the end point until the window is there, and only then lets go.
skin_drag() {
  local x y wx wy i
  read -r wx wy _ <<<"$(e2e_geometry "$1")"
  read -r x y <<<"$(skin_title_xy "$1")"
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.1
  xdotool mousemove $((++x)) "$y"
  sleep 0.2
  for ((i = 1; i <= 10; i++)); do
    xdotool mousemove $((x + $2 * i / 10)) $((y + $3 * i / 10))
    sleep 0.05
  done
  e2e_wait_for 5 "the window to follow the drag" skin_stir_until_moved "$1" $((wx + $2)) $((wy + $3)) \
    $((x + $2)) $((y + $3)) || true
  xdotool mouseup 1
}
# skin_stir_until_moved WINDOW X Y PX PY: true once the window's corner is at (X, Y); else
# the pointer moves off (PX, PY) by a pixel and back.
skin_stir_until_moved() {
  skin_moved "$1" "$2" "$3" && return 0
  xdotool mousemove "$4" $(($5 + 1)) mousemove "$4" "$5"
  return 1
}

# skin_at WINDOW X Y W H: the window's client area is there.
skin_at() { [ "$(e2e_geometry "$1")" = "$2 $3 $4 $5" ]; }
# skin_moved WINDOW X Y: the window's corner is within 2 pixels of (X, Y) (the window manager
# starts the move a step after the press).
skin_moved() {
  local x y
  read -r x y _ <<<"$(e2e_geometry "$1")"
  ((x >= $2 - 2 && x <= $2 + 2 && y >= $3 - 2 && y <= $3 + 2))
}

# skin_work_area: "X Y W H" of the desktop's work area (the screen less the panel).
skin_work_area() {
  xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{print $1, $2, $3, $4}'
}

# skin_title_drawn WINDOW: the title bar is drawn: the top band's middle differs from the
# window's body just under the bar.
skin_title_drawn() {
  local x y w h shot
  read -r x y w h <<<"$(e2e_geometry "$1")"
  shot="$E2E_TMP/title-check.png"
  import -window root "$shot"
  [ "$(skin_pixel "$shot" $((x + w / 2)) $((y + 3)))" != \
    "$(skin_pixel "$shot" $((x + w / 2)) $((y + h - 6)))" ]
}
skin_pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

# skin_title_checks WINDOW: drawn title; a drag moves the window by (-90, -60); a double-click
# on the title fills the work area and a second one gives the window its size back.
skin_title_checks() {
  local win=$1 x y w h
  skin_title_drawn "$win" || e2e_fail "no title bar drawn on $win"
  read -r x y w h <<<"$(e2e_geometry "$win")"
  skin_drag "$win" -90 -60
  e2e_wait_for 5 "the drag to move the window" skin_moved "$win" $((x - 90)) $((y - 60)) ||
    e2e_fail "dragged from $x $y to $(e2e_geometry "$win")"
  sleep 0.6 # no double-click with the drag's press
  read -r mx my <<<"$(skin_title_xy "$win")"
  e2e_double_click "$mx" "$my"
  # shellcheck disable=SC2046
  e2e_wait_for 5 "the double-click to maximise" skin_at "$win" $(skin_work_area) ||
    e2e_fail "maximised to $(e2e_geometry "$win"), the work area is $(skin_work_area)"
  sleep 0.6
  read -r mx my <<<"$(skin_title_xy "$win")"
  e2e_double_click "$mx" "$my"
  e2e_wait_for 5 "the second double-click to restore" eval \
    '[ "$(e2e_geometry "$win" | cut -d" " -f3-)" = "$w $h" ]' ||
    e2e_fail "restored to $(e2e_geometry "$win"), was $w x $h"
}
