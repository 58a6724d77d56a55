/*
 * Supplies the checks and helpers the widget tests share: whether shown texts can be drawn by
 * their font and fit their space, whether widgets stack without overlapping, plus screenshots and
 * mouse events. expectReadable() ties the text checks together: it collects the visible texts
 * below a root, then asks missingCharacters() and overflow() about each. Those two return an empty
 * string when all is well and otherwise the details for the failure message. Widgets are polished
 * before their font is read, because a style sheet may still change it.
 */
#include "detect/ui/WidgetChecks.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionButton>

namespace pellora::detect::test {

namespace {

// Only labels and buttons count as carrying text; other widgets give an empty string, which
// shownTexts() skips.
QString textOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    return {};
}

QString describe(const QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// The rectangle a button draws its text in, borders and padding of its style sheet taken off.
QRect buttonTextBox(QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

// Expects text that does not wrap. The height is compared only for several lines: three lines in a
// 20 px high font need 60 px, while a single line is judged by its width alone.
QString linesOverflow(const QFontMetrics& metrics, const QString& text, const QRect& box) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const int width = metrics.horizontalAdvance(line);
        if (width > box.width()) {
            return QStringLiteral("\"%1\" is %2 px wide in a box of %3 px")
                .arg(line)
                .arg(width)
                .arg(box.width());
        }
    }
    const int height = metrics.height() * lines.size();
    if (lines.size() > 1 && height > box.height()) {
        return QStringLiteral("%1 lines need %2 px in a box of %3 px")
            .arg(lines.size())
            .arg(height)
            .arg(box.height());
    }
    return {};
}

}  // namespace

std::vector<ShownText> shownTexts(QWidget* root) {
    std::vector<ShownText> texts;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        const QString text = textOf(widget);
        // isVisibleTo() asks whether the widget would be visible if root were shown, so this also
        // works on a root that is not on screen. The root itself is accepted without that
        // question.
        if (!text.isEmpty() && (widget == root || widget->isVisibleTo(root))) {
            texts.push_back({widget, text});
        }
    }
    return texts;
}

QString missingCharacters(QWidget* widget, const QString& text) {
    widget->ensurePolished();
    // A raw font is one physical font, so a character that Qt would borrow from a fallback font
    // counts as missing.
    const QRawFont font = QRawFont::fromFont(widget->font());
    QString missing;
    // UCS-4 keeps a character outside the basic plane in one piece instead of testing its two
    // surrogates separately.
    for (const char32_t c : text.toUcs4()) {
        if (c != U'\n' && !font.supportsCharacter(c)) {
            missing += QString::fromUcs4(&c, 1);
        }
    }
    return missing;
}

// Cuts the widget's rectangle down by each ancestor up to its window, in the widget's own
// coordinates. A widget 40 px high at y 80 in a parent 100 px high sees that parent as rows -80 to
// 19, which leaves 20 visible rows.
QRect unclippedRect(const QWidget* widget) {
    QRect visible = widget->rect();
    for (const QWidget* ancestor = widget->parentWidget(); ancestor != nullptr && !widget->isWindow();
         ancestor = ancestor->parentWidget()) {
        visible &= QRect(widget->mapFrom(ancestor, QPoint(0, 0)), ancestor->size());
        if (ancestor->isWindow()) {
            break;
        }
    }
    return visible;
}

QString overflow(QWidget* widget, Room room) {
    widget->ensurePolished();
    const QFontMetrics metrics(widget->font());
    const QRect seen = room == Room::Visible ? unclippedRect(widget) : widget->rect();
    // Lost height is reported before any text is measured; lost width shows up later, when the
    // text box is intersected with the visible part.
    if (seen.height() < widget->height()) {
        return QStringLiteral("only %1 of its %2 px high are visible")
            .arg(seen.height())
            .arg(widget->height());
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const QRect box = label->contentsRect() & seen;
        if (!label->wordWrap()) {
            return linesOverflow(metrics, label->text(), box);
        }
        // Wrapping happens within the box's width, so too much text makes the result taller, and a
        // single word that cannot be broken makes it wider.
        const QRect needed =
            metrics.boundingRect(box, Qt::TextWordWrap | int(label->alignment()), label->text());
        if (needed.height() > box.height() || needed.width() > box.width()) {
            return QStringLiteral("wrapped text needs %1 x %2 px in a box of %3 x %4 px")
                .arg(needed.width())
                .arg(needed.height())
                .arg(box.width())
                .arg(box.height());
        }
        return {};
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        return linesOverflow(metrics, button->text(), buttonTextBox(button) & seen);
    }
    return {};
}

// The widgets are expected to share one parent, because their geometries are compared directly and
// each is relative to its own parent.
void expectStacked(const QList<QWidget*>& widgets) {
    QList<QWidget*> shown;
    for (QWidget* widget : widgets) {
        if (widget->isVisibleTo(widget->window())) {
            shown << widget;
        }
    }
    for (qsizetype a = 0; a < shown.size(); ++a) {
        const QRect box = shown[a]->geometry();
        // What it draws: a container draws its children only.
        const QRect children = shown[a]->childrenRect();
        // childrenRect() is relative to the container, so it is moved into the parent's
        // coordinates: children in rows 0 to 59 of a container at y 100 draw from 100 to 159. A
        // widget without visible children counts with its own geometry.
        const QRect drawn = children.isNull() ? box : children.translated(box.topLeft());
        EXPECT_TRUE(drawn.top() >= 0 && drawn.bottom() < shown[a]->parentWidget()->height())
            << describe(shown[a]).toStdString() << " draws from y " << drawn.top() << " to " << drawn.bottom()
            << " in a parent " << shown[a]->parentWidget()->height() << " px high";
        // Starting at a + 1 compares each pair once and no widget with itself.
        for (qsizetype b = a + 1; b < shown.size(); ++b) {
            EXPECT_FALSE(box.intersects(shown[b]->geometry()))
                << describe(shown[a]).toStdString() << " (y " << box.top() << " to " << box.bottom()
                << ") overlaps " << describe(shown[b]).toStdString() << " (y " << shown[b]->geometry().top()
                << " to " << shown[b]->geometry().bottom() << ")";
        }
    }
}

void expectReadable(QWidget* root, Room room) {
    const std::vector<ShownText> texts = shownTexts(root);
    // Keeps a root that shows no text at all from passing unnoticed.
    EXPECT_FALSE(texts.empty());
    for (const ShownText& shown : texts) {
        const QString missing = missingCharacters(shown.widget, shown.text);
        EXPECT_TRUE(missing.isEmpty()) << describe(shown.widget).toStdString() << ": the font "
                                       << QFontInfo(shown.widget->font()).family().toStdString()
                                       << " cannot draw \"" << missing.toStdString() << "\"";
        const QString sticksOut = overflow(shown.widget, room);
        EXPECT_TRUE(sticksOut.isEmpty())
            << describe(shown.widget).toStdString() << ": " << sticksOut.toStdString();
    }
}

QString saveScreenshot(QWidget* widget, const QString& name) {
    const QDir folder(QStringLiteral(PELLORA_SCREENSHOT_DIR));
    // Creates the folder itself along with any missing parents, since save() does not create
    // directories.
    folder.mkpath(QStringLiteral("."));
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
    return path;
}

// Delivers the event synchronously and leaves the real pointer alone, so its effect can be checked
// on the next line. The global point is taken as given and need not agree with the local one,
// which lets a drag keep its grip while the screen position changes.
void sendMouse(QWidget* target, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace pellora::detect::test
