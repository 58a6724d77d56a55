// Draws the program's icons and writes them as PNG files into the folder given on the command line.
// The PNGs are committed; run this again after changing a drawing:
//   cmake --build build --target pellora-detect-draw-images
//   build/bin/pellora-detect-draw-images detect/ui/images
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QColor kBlue(0x41, 0x7F, 0xF9);
const QColor kDark(0x36, 0x42, 0x5A);
const QColor kGray(0x8B, 0x97, 0xAF);
const QColor kGreen(0x1F, 0xB5, 0x6C);
const QColor kRed(0xF5, 0x4A, 0x45);
const QColor kOrange(0xFF, 0x9A, 0x1F);
const QColor kCloseRed(0xE8, 0x3B, 0x3B);

using Draw = std::function<void(QPainter&, qreal size)>;

// One output file: its name inside the output folder, the side of its square canvas in pixels, and
// the function that paints it. The same side is passed to draw, so most shapes are given as
// fractions of it.
struct Image {
    const char* name;
    int size;
    Draw draw;
};

// Round caps reach half the pen width past each end of a line, which the drawings below count on
// when strokes have to meet or keep a gap.
QPen roundPen(const QColor& colour, qreal width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The half-pixel inset leaves room for the smoothed edge: at size 16 the circle spans 0.5 to 15.5.
// The painter keeps this brush afterwards, so a later outline has to reset it.
void disc(QPainter& p, qreal size, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
}

void check(QPainter& p, qreal s, const QColor& colour) {
    p.setPen(roundPen(colour, s / 9));
    // drawPath would fill even this open path, as if its ends were joined, with the brush left
    // over from disc().
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(s * 0.28, s * 0.52);
    path.lineTo(s * 0.44, s * 0.68);
    path.lineTo(s * 0.73, s * 0.36);
    p.drawPath(path);
}

// An upright exclamation mark centred in a square of side s.
void exclamation(QPainter& p, qreal s, const QColor& colour, qreal top = 0.22, qreal bottom = 0.78) {
    p.setPen(roundPen(colour, s / 8));
    // The stroke ends 0.2 above bottom and the dot is centred 0.04 above it. With the defaults at
    // s = 16 the stroke runs from y = 3.52 to 9.28, its cap reaches 10.28, and the dot starts near
    // 10.7, which leaves a gap of about 0.4 pixels.
    p.drawLine(QPointF(s / 2, s * top), QPointF(s / 2, s * (bottom - 0.2)));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(s / 2, s * (bottom - 0.04)), s / 14, s / 14);
}

// Unlike the fractions elsewhere, inset and width are in pixels. An inset of s / 2 would shrink
// both strokes to a point.
void cross(QPainter& p, qreal s, const QColor& colour, qreal inset, qreal width) {
    p.setPen(roundPen(colour, width));
    p.drawLine(QPointF(inset, inset), QPointF(s - inset, s - inset));
    p.drawLine(QPointF(s - inset, inset), QPointF(inset, s - inset));
}

// An invalid colour, such as QColor(), means no background, so the canvas stays transparent around
// the cross. At s = 30 the cross runs from 10.5 to 19.5, while its 1.4 pixel pen does not scale.
void closeOnSquare(QPainter& p, qreal s, const QColor& background, const QColor& colour) {
    if (background.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(background);
        p.drawRect(QRectF(0, 0, s, s));
    }
    cross(p, s, colour, s * 0.35, 1.4);
}

// The round counterpart of closeOnSquare, with the same rule for an invalid background. At s = 16
// the cross runs from 4.8 to 11.2, well inside the disc.
void closeOnDisc(QPainter& p, qreal s, const QColor& background, const QColor& colour) {
    if (background.isValid()) {
        disc(p, s, background);
    }
    cross(p, s, colour, s * 0.3, 1.3);
}

void monitor(QPainter& p, qreal s) {
    p.setPen(roundPen(kBlue, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 2.5, s - 3, s * 0.6), 1.5, 1.5);
    // Joins the screen's lower edge to the foot: at s = 16 from y = 12.1 to 13.5. The fixed 2.5
    // pixel offsets suit that size; below s = 12.5 the two ends would change places.
    p.drawLine(QPointF(s / 2, 2.5 + s * 0.6), QPointF(s / 2, s - 2.5));
    p.drawLine(QPointF(s * 0.28, s - 2), QPointF(s * 0.72, s - 2));
}

void cloud(QPainter& p, qreal s) {
    QPainterPath path;
    // The default odd-even rule would leave holes where the shapes overlap. The two outer circles
    // and the rectangle all end at 0.78 s, which gives the cloud its flat base.
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(QRectF(s * 0.08, s * 0.42, s * 0.36, s * 0.36));
    path.addEllipse(QRectF(s * 0.26, s * 0.2, s * 0.46, s * 0.46));
    path.addEllipse(QRectF(s * 0.56, s * 0.4, s * 0.38, s * 0.38));
    path.addRect(QRectF(s * 0.26, s * 0.5, s * 0.5, s * 0.28));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPath(path.simplified());
}

void gear(QPainter& p, qreal s) {
    const QPointF c(s / 2, s / 2);
    QPainterPath teeth;
    for (int k = 0; k < 8; ++k) {
        QPainterPath tooth;
        // Each tooth is built pointing up from the origin, from 0.17 s to 0.47 s away. The body's
        // radius is 0.33 s, so the inner part is buried in it and at s = 16 about 2.2 pixels stick
        // out.
        tooth.addRoundedRect(QRectF(-s * 0.09, -s * 0.47, s * 0.18, s * 0.3), 0.8, 0.8);
        QTransform t;
        // The transform acts on a point in reverse order: the tooth is first turned about the
        // origin, then moved to the centre. Eight steps of 45 degrees close the circle.
        t.translate(c.x(), c.y());
        t.rotate(45.0 * k);
        teeth.addPath(t.map(tooth));
    }
    QPainterPath body;
    body.addEllipse(c, s * 0.33, s * 0.33);
    QPainterPath hole;
    hole.addEllipse(c, s * 0.13, s * 0.13);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // The hole is cut last, because uniting anything with the shape afterwards could fill it
    // again.
    p.drawPath(teeth.united(body).subtracted(hole));
}

void document(QPainter& p, qreal s) {
    QPainterPath sheet;
    sheet.moveTo(s * 0.2, s * 0.08);
    sheet.lineTo(s * 0.6, s * 0.08);
    // The slanted edge from (0.6, 0.08) to here is the cut-off corner of the sheet; at s = 16 it
    // runs from (9.6, 1.28) to (13.12, 4.8).
    sheet.lineTo(s * 0.82, s * 0.3);
    sheet.lineTo(s * 0.82, s * 0.92);
    sheet.lineTo(s * 0.2, s * 0.92);
    sheet.closeSubpath();
    p.setPen(roundPen(kBlue, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(sheet);
    p.drawLine(QPointF(s * 0.34, s * 0.5), QPointF(s * 0.68, s * 0.5));
    p.drawLine(QPointF(s * 0.34, s * 0.7), QPointF(s * 0.68, s * 0.7));
}

void spinner(QPainter& p, qreal s) {
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(QColor(0xD6, 0xE3, 0xFD), s / 8));
    const QRectF ring(s * 0.15, s * 0.15, s * 0.7, s * 0.7);
    p.drawEllipse(ring);
    p.setPen(roundPen(kBlue, s / 8));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This arc
    // starts at the top and covers 120 degrees to the left; it is drawn after the pale ring so
    // that it lies over it.
    p.drawArc(ring, 90 * 16, 120 * 16);
}

void magnifier(QPainter& p, qreal s) {
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(kBlue, s / 10));
    p.drawEllipse(QRectF(s * 0.14, s * 0.14, s * 0.52, s * 0.52));
    p.setPen(roundPen(kBlue, s / 7));
    // The handle starts about 0.31 s from the lens centre, just at the ring's outer edge (radius
    // 0.26 s plus half the pen, 0.05 s), and its round cap closes the joint.
    p.drawLine(QPointF(s * 0.62, s * 0.62), QPointF(s * 0.86, s * 0.86));
}

void wrench(QPainter& p, qreal s) {
    QPainterPath head;
    head.addEllipse(QPointF(s * 0.32, s * 0.32), s * 0.22, s * 0.22);
    QPainterPath jaw;
    jaw.addRect(QRectF(s * 0.16, s * 0.05, s * 0.14, s * 0.3));
    QTransform rotate;
    // Turns the slot about the head's centre instead of the origin: shift the centre to the
    // origin, rotate, shift back, written in reverse order. Minus 45 degrees turns the upward slot
    // to the upper left, opposite the handle.
    rotate.translate(s * 0.32, s * 0.32);
    rotate.rotate(-45);
    rotate.translate(-s * 0.32, -s * 0.32);
    QPainterPath handle;
    handle.moveTo(s * 0.38, s * 0.46);
    handle.lineTo(s * 0.46, s * 0.38);
    handle.lineTo(s * 0.9, s * 0.82);
    handle.lineTo(s * 0.82, s * 0.9);
    handle.closeSubpath();
    QPainterPath slot;
    slot.addRect(QRectF(s * 0.24, s * 0.0, s * 0.16, s * 0.32));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPath(head.united(handle).subtracted(rotate.map(slot)));
}

void information(QPainter& p, qreal s, const QColor& background) {
    // The disc goes first, since the white marks are painted over it. At s = 16 the dot sits at y
    // = 4.48 and the stem runs from 7.36 to 11.84.
    disc(p, s, background);
    p.setPen(roundPen(Qt::white, s / 8));
    p.drawLine(QPointF(s / 2, s * 0.46), QPointF(s / 2, s * 0.74));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(s / 2, s * 0.28), s / 14, s / 14);
}

void headset(QPainter& p, qreal s) {
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(kDark, 1.3));
    // The upper half of a circle, ending at 0.47 s on both sides. The ear pieces start at 0.44 s
    // and so overlap its ends.
    p.drawArc(QRectF(s * 0.15, s * 0.12, s * 0.7, s * 0.7), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kDark);
    p.drawRoundedRect(QRectF(s * 0.1, s * 0.44, s * 0.2, s * 0.34), 1, 1);
    p.drawRoundedRect(QRectF(s * 0.7, s * 0.44, s * 0.2, s * 0.34), 1, 1);
    p.setPen(roundPen(kDark, 1.1));
    p.setBrush(Qt::NoBrush);
    // A quarter turn from the bottom of its rectangle to the right-hand side, where it ends at
    // (0.8 s, 0.7 s) inside the right ear piece.
    p.drawArc(QRectF(s * 0.3, s * 0.5, s * 0.5, s * 0.4), 270 * 16, 90 * 16);
}

void circularArrow(QPainter& p, qreal s) {
    const QRectF ring(s * 0.18, s * 0.18, s * 0.64, s * 0.64);
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(kDark, 1.4));
    // Runs anticlockwise from 60 to 350 degrees, which leaves a 70 degree gap in the ring for the
    // arrow head.
    p.drawArc(ring, 60 * 16, 290 * 16);
    // Arrow head at the arc's start, pointing along the turn.
    const qreal angle = 60.0 * M_PI / 180.0;
    // Sine is subtracted because y grows downwards while arc angles turn anticlockwise. At s = 16
    // the radius is 5.12 and the point is about (10.56, 3.57).
    const QPointF tip(s / 2 + ring.width() / 2 * std::cos(angle),
                      s / 2 - ring.height() / 2 * std::sin(angle));
    QPainterPath head;
    head.moveTo(tip + QPointF(s * 0.2, -s * 0.02));
    head.lineTo(tip + QPointF(-s * 0.02, -s * 0.16));
    head.lineTo(tip + QPointF(s * 0.02, s * 0.12));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kDark);
    p.drawPath(head);
}

void triangleWarning(QPainter& p, qreal s) {
    QPainterPath triangle;
    triangle.moveTo(s / 2, s * 0.06);
    triangle.lineTo(s * 0.96, s * 0.9);
    triangle.lineTo(s * 0.04, s * 0.9);
    triangle.closeSubpath();
    // Outlining in the fill colour with round joins softens the three corners; the triangle grows
    // by half the pen, 1 pixel at s = 32.
    p.setPen(roundPen(kOrange, s / 16));
    p.setBrush(kOrange);
    p.drawPath(triangle);
    // The mark is moved down from its default place to where the triangle is wide enough. At s =
    // 32 its dot ends near y = 28.5, just above the base at 28.8.
    exclamation(p, s, Qt::white, 0.34, 0.86);
}

void envelope(QPainter& p, qreal s) {
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(kBlue, 1.6));
    const QRectF body(s * 0.1, s * 0.22, s * 0.8, s * 0.56);
    p.drawRoundedRect(body, 2, 2);
    QPainterPath flap;
    // One pixel in from the corners, so the flap meets the rounded outline instead of poking out
    // of it. The brush is still off here, which keeps the open flap from being filled.
    flap.moveTo(body.topLeft() + QPointF(1, 1));
    flap.lineTo(QPointF(s / 2, s * 0.52));
    flap.lineTo(body.topRight() + QPointF(-1, 1));
    p.drawPath(flap);
}

void chatBubble(QPainter& p, qreal s) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(s * 0.08, s * 0.14, s * 0.84, s * 0.58), s * 0.16, s * 0.16);
    QPainterPath tail;
    tail.moveTo(s * 0.26, s * 0.68);
    tail.lineTo(s * 0.22, s * 0.9);
    tail.lineTo(s * 0.46, s * 0.7);
    tail.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // The tail starts at 0.68 s, above the bubble's lower edge at 0.72 s, and uniting the two
    // merges that overlap into one shape.
    p.drawPath(bubble.united(tail));
    p.setBrush(Qt::white);
    for (int k = -1; k <= 1; ++k) {
        // The middle dot is centred and the others lie 0.2 s to each side: x = 7.2, 12 and 16.8 at
        // s = 24.
        p.drawEllipse(QPointF(s / 2 + k * s * 0.2, s * 0.43), s * 0.06, s * 0.06);
    }
}

void handset(QPainter& p, qreal s) {
    QPainterPath path;
    path.moveTo(s * 0.2, s * 0.12);
    path.cubicTo(s * 0.1, s * 0.2, s * 0.08, s * 0.36, s * 0.2, s * 0.54);
    path.cubicTo(s * 0.32, s * 0.72, s * 0.52, s * 0.88, s * 0.7, s * 0.9);
    path.lineTo(s * 0.88, s * 0.76);
    path.lineTo(s * 0.7, s * 0.6);
    path.lineTo(s * 0.58, s * 0.68);
    path.cubicTo(s * 0.46, s * 0.6, s * 0.4, s * 0.54, s * 0.32, s * 0.42);
    path.lineTo(s * 0.4, s * 0.3);
    path.lineTo(s * 0.26, s * 0.1);
    path.closeSubpath();
    // The pen has the fill's colour, so it only thickens the shape by half a pixel and rounds its
    // corners.
    p.setPen(roundPen(kBlue, 1.0));
    p.setBrush(kBlue);
    p.drawPath(path);
}

void copySheets(QPainter& p, qreal s) {
    p.setPen(roundPen(kGray, 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(s * 0.14, s * 0.1, s * 0.5, s * 0.6), 1, 1);
    // Drawn second with a white fill, so the front sheet hides the part of the back one that it
    // overlaps.
    p.drawRoundedRect(QRectF(s * 0.36, s * 0.3, s * 0.5, s * 0.6), 1, 1);
}

// The file names are a contract with the user interface: the style sheets and the message box ask
// for names such as title_close.png and warn_icon.png under :/image/. Renaming an entry here means
// changing those paths too. Drawings that need colours are wrapped in lambdas to fit the Draw
// signature.
std::vector<Image> images() {
    return {
        // The four panels of the main window.
        {"localNetworkIcon.png", 16, monitor},
        {"jovNetworkIcon.png", 16, cloud},
        {"systemEnvironmentIcon.png", 16, gear},
        {"jovEnvironmentIcon.png", 16, document},
        // Panel and list states.
        {"loading16px.png", 16, spinner},
        {"warning16px.png", 16,
         [](QPainter& p, qreal s) {
             disc(p, s, kRed);
             exclamation(p, s, Qt::white);
         }},
        {"success16px.png", 16,
         [](QPainter& p, qreal s) {
             disc(p, s, kGreen);
             check(p, s, Qt::white);
         }},
        {"blueSuccess16px.png", 16,
         [](QPainter& p, qreal s) {
             disc(p, s, kBlue);
             check(p, s, Qt::white);
         }},
        {"hint16px.png", 16, [](QPainter& p, qreal s) { information(p, s, kBlue); }},
        // The status line.
        {"diagnosing.png", 24, magnifier},
        {"repairing.png", 24, wrench},
        {"whiteSuccess24px.png", 24,
         [](QPainter& p, qreal s) {
             disc(p, s, kBlue);
             check(p, s, Qt::white);
         }},
        {"greenSuccess24px.png", 24,
         [](QPainter& p, qreal s) {
             disc(p, s, kGreen);
             check(p, s, Qt::white);
         }},
        // Result page buttons.
        {"contact16px.png", 16, headset},
        {"restart16px.png", 16, circularArrow},
        // The main window's and the contact dialog's close button.
        {"closeNormal16px.png", 16, [](QPainter& p, qreal s) { closeOnDisc(p, s, QColor(), kGray); }},
        {"closeHover16px.png", 16,
         [](QPainter& p, qreal s) { closeOnDisc(p, s, QColor(0xF1, 0xF3, 0xF5), kDark); }},
        {"closeClicked16px.png", 16,
         [](QPainter& p, qreal s) { closeOnDisc(p, s, QColor(0xD3, 0xD9, 0xE6), kDark); }},
        // The title bar's close button.
        {"close-normal.png", 30, [](QPainter& p, qreal s) { closeOnSquare(p, s, QColor(), kDark); }},
        {"close-hover.png", 30, [](QPainter& p, qreal s) { closeOnSquare(p, s, kCloseRed, Qt::white); }},
        {"close-press.png", 30,
         [](QPainter& p, qreal s) { closeOnSquare(p, s, kCloseRed.darker(125), Qt::white); }},
        // The message box's close button.
        {"title_close.png", 30, [](QPainter& p, qreal s) { closeOnSquare(p, s, QColor(), kGray); }},
        {"title_close_hover.png", 30,
         [](QPainter& p, qreal s) { closeOnSquare(p, s, QColor(0xF1, 0xF3, 0xF5), kDark); }},
        {"title_close_down.png", 30,
         [](QPainter& p, qreal s) { closeOnSquare(p, s, QColor(0xD3, 0xD9, 0xE6), kDark); }},
        {"warn_icon.png", 32, triangleWarning},
        // The contact dialog.
        {"email.png", 24, envelope},
        {"qq.png", 24, chatBubble},
        {"phone.png", 24, handset},
        {"copy.png", 16, copySheets},
    };
}

}  // namespace

// Returns 0 when every image was written, 1 when at least one failed, and 2 for wrong usage.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    // The folder is not created here. If it does not exist, each save fails and is counted.
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    int failures = 0;
    for (const Image& image : images()) {
        QImage canvas(image.size, image.size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so without this the unpainted pixels could hold
        // anything.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        image.draw(painter, image.size);
        // Painting has to be finished before the canvas is converted and saved below.
        painter.end();
        const QString path = folder.filePath(QString::fromLatin1(image.name));
        // Painting uses premultiplied alpha, whereas PNG stores plain alpha, hence the conversion.
        // A failed file is reported and the loop goes on with the rest.
        if (!canvas.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
