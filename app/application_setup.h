#pragma once

namespace stravo {

/// The height of the font of every control of the main window, in pixels.
inline constexpr int kControlFontPixels = 11;

/// Readies the running QApplication for the main window, before its first widget: the
/// names the desktop knows it by, the controls' font as every widget's default, and the
/// window's style.
void SetUpApplication();

}  // namespace stravo
