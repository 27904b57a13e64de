#pragma once

namespace stravo {

/// The program's version, as the window's title and the About dialog show it.
inline constexpr char kProgramVersion[] = "1.0";

/// Readies the running QApplication for the main window, before its first widget: the
/// names the desktop knows it by, the icon of its windows, the desktop's font without
/// shaping of Latin text as every widget's default, and the window's style.
void SetUpApplication();

}  // namespace stravo
