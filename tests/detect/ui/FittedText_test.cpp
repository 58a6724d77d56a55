#include "ui/FittedText.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

namespace pellora::detect {
namespace {

// A 100 px label whose parent leaves only part of it visible.
class FittedTextTest : public ::testing::Test {
protected:
    FittedTextTest() : label_(&parent_) {
        parent_.resize(80, 20);
        label_.setGeometry(20, 2, 100, 16);
    }

    int advance(const QString& text) const { return QFontMetrics(label_.font()).horizontalAdvance(text); }

    QWidget parent_;
    QLabel label_;
};

TEST_F(FittedTextTest, VisibleWidthStopsAtTheParentsEdges) {
    EXPECT_EQ(visibleContentsWidth(&label_), 60);
    label_.move(-30, 2);
    EXPECT_EQ(visibleContentsWidth(&label_), 70);
    // Below the parent's bottom: the list grows to it later, and the width is what counts.
    label_.move(20, 200);
    EXPECT_EQ(visibleContentsWidth(&label_), 60);
    label_.move(100, 2);
    EXPECT_EQ(visibleContentsWidth(&label_), 0);
}

TEST_F(FittedTextTest, ShortTextIsShownWhole) {
    const QString text = QStringLiteral("· 注册表");
    ASSERT_LE(advance(text), 60);
    label_.setToolTip(QStringLiteral("left over"));
    setFittedText(&label_, text);
    EXPECT_EQ(label_.text(), text);
    EXPECT_TRUE(label_.toolTip().isEmpty());
}

TEST_F(FittedTextTest, LongTextIsElidedWithTheWholeAsTooltip) {
    const QString text = QStringLiteral("· 账号缓存文件被加密，请联系管理员");
    ASSERT_GT(advance(text), 60);
    setFittedText(&label_, text);
    EXPECT_LE(advance(label_.text()), 60);
    EXPECT_TRUE(label_.text().endsWith(QChar(0x2026))) << label_.text().toStdString();
    EXPECT_EQ(label_.toolTip(), text);

    // Room again: the whole text, the tooltip gone.
    parent_.resize(400, 20);
    setFittedText(&label_, text.left(4));
    EXPECT_EQ(label_.text(), text.left(4));
    EXPECT_TRUE(label_.toolTip().isEmpty());
}

}  // namespace
}  // namespace pellora::detect
