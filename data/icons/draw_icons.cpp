// Draws the program's icon and the bundled fallbacks of the windows' theme icons as PNG files. Run
// once after changing a drawing; the PNG files are committed. Build and run from the source root:
//   g++ -std=c++20 -fPIC data/icons/draw_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_icons
//   QT_QPA_PLATFORM=offscreen /tmp/draw_icons .
// data/icons/zandolin.svg is the same drawing as AppIcon below, in the same 256-unit square.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <vector>

namespace {

using TDrawing = std::function<void(QPainter&)>;

const QColor Ink("#2e3436");
const QColor Paper("#ffffff");
const QColor Sky("#3465a4");
const QColor SkyLight("#d6e4f2");
const QColor Folder("#e9b64a");
const QColor FolderDark("#c4912a");
const QColor Green("#4e9a06");
const QColor Red("#cc0000");
const QColor Orange("#f5a623");

QPen Outline(const QColor& colour, double width = 1.5) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A database cylinder in the rectangle.
void Cylinder(QPainter& p, QRectF box, const QColor& body, const QColor& edge) {
    // Each cap ellipse is a quarter of the box height, e.g. 26 / 4 = 6.5 for server-database. The
    // outline runs down the left side, along the lower half of the bottom ellipse (180° sweeping
    // through 270°), up the right side and over the top half.
    const double capHeight = box.height() / 4;
    QPainterPath path;
    path.moveTo(box.left(), box.top() + capHeight / 2);
    path.lineTo(box.left(), box.bottom() - capHeight / 2);
    path.arcTo(QRectF(box.left(), box.bottom() - capHeight, box.width(), capHeight), 180, 180);
    path.lineTo(box.right(), box.top() + capHeight / 2);
    path.arcTo(QRectF(box.left(), box.top(), box.width(), capHeight), 0, 180);
    p.setPen(Outline(edge));
    p.setBrush(body);
    p.drawPath(path);
    // The whole top ellipse is painted over the body in Paper, so the cap's lower rim shows as an
    // open face.
    p.setBrush(Paper);
    p.drawEllipse(QRectF(box.left(), box.top(), box.width(), capHeight));
}

void Page(QPainter& p, QRectF box) {
    p.setPen(Outline(Ink, 1.2));
    p.setBrush(Paper);
    p.drawRect(box);
}

void TextLines(QPainter& p, QRectF box, int count, const QColor& colour) {
    p.setPen(Outline(colour, 1.6));
    // Each line sits at the middle of its band. For view-list-text, 18 / 6 = 3 gives y = 8.5, 11.5
    // and so on, and every odd line ends a third of the width (about 4.7) short.
    const double step = box.height() / count;
    for (int i = 0; i < count; ++i) {
        const double y = box.top() + step * (i + 0.5);
        p.drawLine(QPointF(box.left(), y), QPointF(box.right() - (i % 2) * box.width() / 3, y));
    }
}

// The coordinates are fixed on the 32-unit grid. The back has a tab that steps from y 8 down to 11
// between x 12 and 14, and the front is either slanted outward (open) or a plain rectangle
// (closed).
void FolderShape(QPainter& p, bool open) {
    p.setPen(Outline(FolderDark, 1.2));
    p.setBrush(Folder);
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(12, 8);
    back.lineTo(14, 11);
    back.lineTo(29, 11);
    back.lineTo(29, 26);
    back.lineTo(3, 26);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(Folder.lighter(115));
    if (open)
        p.drawPolygon(QPolygonF({{7, 15}, {31, 15}, {27, 26}, {3, 26}}));
    else
        p.drawRect(QRectF(3, 14, 26, 12));
}

// An arrow pointing right, its tip at (x, y).
void Arrow(QPainter& p, double x, double y, double length, const QColor& colour) {
    // The head is length / 2.2 and the shaft is head / 3 on each side of y. For document-import,
    // length 19 gives a head of about 8.6, with the shaft starting at x 1 and the tip at 20.
    const double head = length / 2.2;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({{x - length, y - head / 3},
                             {x - head, y - head / 3},
                             {x - head, y - head},
                             {x, y},
                             {x - head, y + head},
                             {x - head, y + head / 3},
                             {x - length, y + head / 3}}));
}

// The 8×10 body lies on the side away from the prongs. The two prongs stick out 4 units past x, in
// the facing direction.
void Plug(QPainter& p, double x, double y, bool facingRight, const QColor& colour) {
    const double direction = facingRight ? 1 : -1;
    p.setPen(Outline(colour.darker(130), 1.2));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(x - (facingRight ? 8 : 0), y - 5, 8, 10), 2, 2);
    p.setPen(Outline(colour.darker(130), 2));
    p.drawLine(QPointF(x, y - 2.5), QPointF(x + 4 * direction, y - 2.5));
    p.drawLine(QPointF(x, y + 2.5), QPointF(x + 4 * direction, y + 2.5));
}

void Cable(QPainter& p, double fromX, double toX, double y, const QColor& colour) {
    p.setPen(Outline(colour.darker(130), 2));
    p.drawLine(QPointF(fromX, y), QPointF(toX, y));
}

// The tool-bar and tree icons, drawn on a 32-unit square.
const std::vector<std::pair<const char*, TDrawing>> ThemeIcons = {
    {"network-connect",
     [](QPainter& p) {
         // The bodies cover 4–12 and 20–28, and their prongs reach 16 from both sides, so the
         // plugs meet. The cables overlap the bodies.
         Cable(p, 1, 8, 16, Green);
         Plug(p, 12, 16, true, Green);
         Plug(p, 20, 16, false, Green);
         Cable(p, 24, 31, 16, Green);
     }},
    {"network-disconnect",
     [](QPainter& p) {
         // Here the prongs stop at 12 and 20, leaving a gap that the red slash crosses.
         Cable(p, 1, 4, 16, Red);
         Plug(p, 8, 16, true, Red);
         Plug(p, 24, 16, false, Red);
         Cable(p, 28, 31, 16, Red);
         p.setPen(Outline(Red, 2));
         p.drawLine(QPointF(14, 9), QPointF(18, 23));
     }},
    {"document-import",
     [](QPainter& p) {
         Page(p, QRectF(12, 3, 17, 26));
         TextLines(p, QRectF(15, 7, 11, 18), 5, SkyLight.darker(140));
         Arrow(p, 20, 16, 19, Green);
     }},
    {"utilities-terminal",
     [](QPainter& p) {
         p.setPen(Outline(Ink, 1.2));
         p.setBrush(Ink);
         p.drawRoundedRect(QRectF(2, 5, 28, 22), 3, 3);
         p.setPen(Outline(QColor("#8ae234"), 2.2));
         p.drawPolyline(QPolygonF({{7, 11}, {12, 15}, {7, 19}}));
         p.drawLine(QPointF(14, 21), QPointF(22, 21));
     }},
    {"document-open", [](QPainter& p) { FolderShape(p, true); }},
    {"view-list-details",
     [](QPainter& p) {
         p.setPen(Qt::NoPen);
         for (int row = 0; row < 4; ++row) {
             // The rows start at y 5, 11.5, 18 and 24.5, so the last square ends at 29.5. Odd rows
             // get a bar 12 long instead of 18.
             const double y = 5 + row * 6.5;
             p.setBrush(Sky);
             p.drawRect(QRectF(3, y, 5, 5));
             p.setBrush(Ink);
             p.drawRect(QRectF(11, y + 1.5, 18 - (row % 2) * 6, 2));
         }
     }},
    {"server-database", [](QPainter& p) { Cylinder(p, QRectF(6, 3, 20, 26), SkyLight, Sky); }},
    {"folder", [](QPainter& p) { FolderShape(p, false); }},
    {"x-office-spreadsheet",
     [](QPainter& p) {
         p.setPen(Outline(Ink, 1.2));
         p.setBrush(Paper);
         p.drawRect(QRectF(3, 5, 26, 22));
         p.setBrush(QColor("#73d216"));
         // The green band is the header row, from y 5 to 10.5.
         p.drawRect(QRectF(3, 5, 26, 5.5));
         p.setPen(Outline(Ink, 1));
         for (double y : {16.0, 21.5})
             p.drawLine(QPointF(3, y), QPointF(29, y));
         // These x values split the width of 26 into thirds of about 8.67 each.
         for (double x : {11.7, 20.3})
             p.drawLine(QPointF(x, 5), QPointF(x, 27));
     }},
    {"view-list-text",
     [](QPainter& p) {
         Page(p, QRectF(5, 3, 22, 26));
         TextLines(p, QRectF(9, 7, 14, 18), 6, Sky);
     }},
};

// The program's icon on a 256-unit square: a database, an arrow, a database file.
void AppIcon(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#1f5f8b"));
    // This is drawn before the scale below, so the inset of 8 and the radius of 40 are in 256-unit
    // terms.
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 40, 40);
    p.scale(8, 8); // the shapes below are on the 32-unit grid
    // The cylinder's edge is Paper so that it stands out against the blue background.
    Cylinder(p, QRectF(4, 8, 11, 16), SkyLight, Paper);
    Arrow(p, 21, 16, 6, Orange);
    p.setPen(Outline(Paper, 1));
    p.setBrush(Paper);
    // A page with its top-right corner cut from (26, 8) to (29, 11).
    p.drawPolygon(QPolygonF({{22, 8}, {26, 8}, {29, 11}, {29, 24}, {22, 24}}));
    // Lines in the background colour, so they read as gaps in the white page.
    TextLines(p, QRectF(23.5, 13, 4, 9), 4, QColor("#1f5f8b"));
}

void Save(const QString& file, int size, int units, const TDrawing& drawing) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared to transparent before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // This maps the units to pixels. A 16-pixel theme icon gets 16 / 32 = 0.5; the 16-pixel
    // program icon gets 16 / 256 = 0.0625, then AppIcon's own scale(8) brings that to 0.5 per grid
    // unit.
    painter.scale(double(size) / units, double(size) / units);
    drawing(painter);
    // The painter must be finished before the image is saved.
    painter.end();
    // This creates the folder for each size, e.g. hicolor/48x48/apps.
    QDir().mkpath(QFileInfo(file).path());
    image.save(file);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    // Paths are built from this root, which is the current folder when no argument is given.
    const QString root = argc > 1 ? argv[1] : ".";
    for (const auto& [name, drawing] : ThemeIcons)
        for (int size : {16, 32})
            Save(QString("%1/src/ui/resources/icons/%2-%3.png").arg(root, name).arg(size), size, 32, drawing);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        Save(QString("%1/data/icons/hicolor/%2x%2/apps/zandolin.png").arg(root).arg(size), size, 256, AppIcon);
    return 0;
}
