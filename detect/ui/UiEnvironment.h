#pragma once

#include <QStringList>

namespace pellora::detect {

// The font families the forms ask for: labels in the first, buttons and titles in the second.
inline constexpr char kLabelFontFamily[] = "Microsoft YaHei";
inline constexpr char kButtonFontFamily[] = "Microsoft YaHei UI";

// Process-wide set-up the program's windows rely on: the compiled-in images, and installed CJK
// fonts standing in for the families the forms ask for, so that no Chinese text is drawn as boxes.
class UiEnvironment {
public:
    // Idempotent; every window's constructor calls it.
    static void install();
    // The installed families tried, in order, for the forms' families.
    static QStringList substituteFamilies();
};

}  // namespace pellora::detect
