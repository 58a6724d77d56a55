#include "ui/UiEnvironment.h"

#include <QFont>
#include <QtGlobal>

#include <mutex>

// Outside any namespace: the images live in a static library, so nothing registers them unless
// someone calls their initialiser.
static void registerImages() {
    Q_INIT_RESOURCE(detect_images);
}

namespace pellora::detect {

QStringList UiEnvironment::substituteFamilies() {
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Noto Sans SC"), QStringLiteral("WenQuanYi Zen Hei")};
}

void UiEnvironment::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerImages();
        for (const char* family : {kLabelFontFamily, kButtonFontFamily}) {
            QFont::insertSubstitutions(QString::fromLatin1(family), substituteFamilies());
        }
    });
}

}  // namespace pellora::detect
