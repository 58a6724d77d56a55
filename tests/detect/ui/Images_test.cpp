/*
 * Loads each listed image from the application's resources and checks that it has the expected
 * square size and isn't blank. The table drives one parameterised test, so each image passes or
 * fails under its own name.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <ostream>

namespace pellora::detect {
namespace {

// Every image the windows name, at the size of the place that shows it.
struct Image {
    const char* name;
    int size;
};

const Image kImages[] = {
    {"localNetworkIcon.png", 16},
    {"jovNetworkIcon.png", 16},
    {"systemEnvironmentIcon.png", 16},
    {"jovEnvironmentIcon.png", 16},
    {"loading16px.png", 16},
    {"warning16px.png", 16},
    {"success16px.png", 16},
    {"diagnosing.png", 24},
    {"repairing.png", 24},
    {"whiteSuccess24px.png", 24},
    {"greenSuccess24px.png", 24},
    {"blueSuccess16px.png", 16},
    {"hint16px.png", 16},
    {"contact16px.png", 16},
    {"restart16px.png", 16},
    {"closeNormal16px.png", 16},
    {"closeHover16px.png", 16},
    {"closeClicked16px.png", 16},
    {"close-normal.png", 30},
    {"close-hover.png", 30},
    {"close-press.png", 30},
    {"title_close.png", 30},
    {"title_close_hover.png", 30},
    {"title_close_down.png", 30},
    {"warn_icon.png", 32},
    {"email.png", 24},
    {"qq.png", 24},
    {"phone.png", 24},
    {"copy.png", 16},
};

void PrintTo(const Image& image, std::ostream* out) {
    *out << image.name;
}

class ImagesTest : public ::testing::TestWithParam<Image> {};

TEST_P(ImagesTest, LoadsFromTheResourcesAndShowsSomething) {
    // At least as many drawn pixels as a line across the image: not blank.
    const QImage image(QStringLiteral(":/image/") + QString::fromLatin1(GetParam().name));
    // Must stop here: a null image has no size and no pixels, and the checks below would only add
    // noise.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(GetParam().size, GetParam().size));
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A pixel counts as drawn above an alpha of 64 out of 255, so a faint haze doesn't
            // count.
            drawn += image.pixelColor(x, y).alpha() > 64 ? 1 : 0;
        }
    }
    // For a 16 px image this asks for 16 of its 256 pixels, for a 30 px one 30 of 900.
    EXPECT_GE(drawn, image.width());
}

INSTANTIATE_TEST_SUITE_P(All, ImagesTest, ::testing::ValuesIn(kImages),
                         [](const ::testing::TestParamInfo<Image>& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // be unique. Cutting the four characters of ".png" and replacing the
                             // hyphens turns "close-normal.png" into "close_normal", which stays
                             // distinct from "closeNormal16px".
                             QString name = QString::fromLatin1(info.param.name);
                             name.chop(4);
                             return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });

}  // namespace
}  // namespace pellora::detect
