// The names under which the skin control's procedures report their errors: the function
// field of an error log record.
#pragma once

namespace varnok::skin::procedures {

// Each text is spelled exactly as its identifier, except the two property setters below, whose
// identifier has an underscore where the text has a space.
inline constexpr const char* UserControl_DblClick = "UserControl_DblClick";
inline constexpr const char* UserControl_KeyDown = "UserControl_KeyDown";
inline constexpr const char* UserControl_InitProperties = "UserControl_InitProperties";
inline constexpr const char* UserControl_MouseDown = "UserControl_MouseDown";
inline constexpr const char* UserControl_MouseMove = "UserControl_MouseMove";
inline constexpr const char* UserControl_MouseUp = "UserControl_MouseUp";
// ReadProperties returns its type-mismatch fault under this name when a bag key holds a value of
// another type than its property.
inline constexpr const char* UserControl_ReadProperties = "UserControl_ReadProperties";
inline constexpr const char* UserControl_WriteProperties = "UserControl_WriteProperties";
inline constexpr const char* UserControl_Resize = "UserControl_Resize";
// SystemMenu::Choose reports an index that names no menu item under this name, through the fault
// NoSuchItem builds.
inline constexpr const char* mnuSyst_Click = "mnuSyst_Click";
inline constexpr const char* m_picBottom_MouseMove = "m_picBottom_MouseMove";
inline constexpr const char* m_picRight_MouseMove = "m_picRight_MouseMove";
// The text keeps the space after "Let", which the identifier cannot hold; anything that matches
// the function field of a log record must use this spelling.
inline constexpr const char* Let_Style = "Let Style";
// Spelled like Let_Style, with a space after "Let" in the text.
inline constexpr const char* Let_CustomBackColor = "Let CustomBackColor";
inline constexpr const char* APILineEx = "APILineEx";
inline constexpr const char* ApiRectangle = "ApiRectangle";
inline constexpr const char* DrawGradientInRectangle = "DrawGradientInRectangle";
inline constexpr const char* DrawGradCilinder = "DrawGradCilinder";
inline constexpr const char* PaintShpInBar = "PaintShpInBar";
inline constexpr const char* DrawTitleBar = "DrawTitleBar";
inline constexpr const char* DrawTitleBarInitial = "DrawTitleBarInitial";
inline constexpr const char* TrimWord = "TrimWord";
inline constexpr const char* SetThemeColor = "SetThemeColor";
inline constexpr const char* SetDefaultThemeColor = "SetDefaultThemeColor";
inline constexpr const char* GetGradientColor = "GetGradientColor";
inline constexpr const char* DrawCaptionBtns = "DrawCaptionBtns";
inline constexpr const char* TB_GetDesktopWorkArea = "TB_GetDesktopWorkArea";
inline constexpr const char* CaptionBtnSetup = "CaptionBtnSetup";
inline constexpr const char* PaintCaptionBtns = "PaintCaptionBtns";
inline constexpr const char* zrWindowState = "zrWindowState";
inline constexpr const char* Refresh = "Refresh";
// GetInfo runs its whole lookup inside Named under this name.
inline constexpr const char* GetInfo = "GetInfo";
inline constexpr const char* BorderStyleSetup = "BorderStyleSetup";
inline constexpr const char* TitleBarHeightSetup = "TitleBarHeightSetup";
// FormMenuAdd reports a menu whose 16-bit indices are used up under this name.
inline constexpr const char* FormMenuAdd = "FormMenuAdd";
// ModifyAddedMenu and FormMenuRemove below each report a missing added item under their own name,
// built by NoSuchItem.
inline constexpr const char* ModifyAddedMenu = "ModifyAddedMenu";
inline constexpr const char* FormMenuRemove = "FormMenuRemove";
// GetMenuItemValue reports a missing item under this name and then gives no value.
inline constexpr const char* GetMenuItemValue = "GetMenuItemValue";
// SetzrFormsMenuCaption runs its body inside Named under this name.
inline constexpr const char* SetzrFormsMenuCaption = "SetzrFormsMenuCaption";
inline constexpr const char* IsFunctionExported = "IsFunctionExported";
inline constexpr const char* TrackMouseLeave = "TrackMouseLeave";
inline constexpr const char* sc_AddMsg = "sc_AddMsg";
inline constexpr const char* sc_DelMsg = "sc_DelMsg";

}  // namespace varnok::skin::procedures
