// The window at the display scalings people use (run once per factor, QT_SCALE_FACTOR set by the
// test's entry): every line of the skin whole, pictures drawn for the factor.
#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <QStackedWidget>
#include <QTabWidget>
#include <QMap>
#include <QTableView>
#include <cmath>

#include "shell/screen_fit.h"
#include "window_test_support.h"

namespace {

enum class Side { Top, Bottom, Left, Right };

const char* sideName(Side side) {
    switch (side) {
        case Side::Top: return "top";
        case Side::Bottom: return "bottom";
        case Side::Left: return "left";
        default: return "right";
    }
}

int distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Where one side of a rectangle (in the picture's pixels) falls across, and the stretch along it
// looked at: the first and last `inset` pixels are left out, where corners are rounded or lines meet.
struct SideScan {
    bool horizontal;
    qreal edge;    // the pixel row or column of the side
    int from, to;  // along it, `to` past the end
};

SideScan scanOf(const QRectF& rect, Side side, int inset = 4) {
    const bool horizontal = side == Side::Top || side == Side::Bottom;
    const qreal edge = side == Side::Top ? rect.top() : side == Side::Bottom ? rect.bottom() - 1
                     : side == Side::Left ? rect.left() : rect.right() - 1;
    return {horizontal, edge, int(std::ceil(horizontal ? rect.left() : rect.top())) + inset,
            int(std::floor(horizontal ? rect.right() : rect.bottom())) - inset};
}

// How much of one side of a rectangle (in the picture's pixels) is a line of the colour on the
// background: the best share over the pixel rows or columns within two pixels of where that side
// falls. A pixel counts where the line covers at least about half of it (a 1-pixel line that
// falls between two pixels is drawn half into each).
double lineShare(const QImage& picture, const QRectF& rect, Side side, QColor colour, QColor background) {
    const int tolerance = distance(colour, background) * 55 / 100;
    const auto [horizontal, edge, from, to] = scanOf(rect, side);
    double best = 0;
    for (int at = int(std::floor(edge)) - 2; at <= int(std::ceil(edge)) + 2; ++at) {
        int hits = 0;
        for (int along = from; along < to; ++along) {
            const QPoint p = horizontal ? QPoint(along, at) : QPoint(at, along);
            if (picture.valid(p) && distance(picture.pixelColor(p), colour) <= tolerance) ++hits;
        }
        best = std::max(best, to > from ? double(hits) / (to - from) : 0.0);
    }
    return best;
}

// How many pixels near one side of a rectangle (in the picture's pixels) are, within a few steps,
// exactly the colour: what tells two lines of close colours apart (a focused and a pointed-at
// button's), which a line's profile takes for one.
int pixelsOfColour(const QImage& picture, const QRectF& rect, Side side, QColor colour) {
    const auto [horizontal, edge, from, to] = scanOf(rect, side);
    int hits = 0;
    for (int at = int(std::floor(edge)) - 2; at <= int(std::ceil(edge)) + 2; ++at)
        for (int along = from; along < to; ++along) {
            const QPoint p = horizontal ? QPoint(along, at) : QPoint(at, along);
            if (picture.valid(p) && distance(picture.pixelColor(p), colour) <= 4) ++hits;
        }
    return hits;
}

// Whether `pixel` is a blend of `colour` and `background` and near neither: what an antialiased
// line leaves where it falls between pixels.
bool isBlend(QColor pixel, QColor colour, QColor background, int tolerance) {
    const auto between = [](int v, int a, int b) { return v >= std::min(a, b) - 2 && v <= std::max(a, b) + 2; };
    return between(pixel.red(), colour.red(), background.red()) &&
           between(pixel.green(), colour.green(), background.green()) &&
           between(pixel.blue(), colour.blue(), background.blue()) && distance(pixel, colour) > tolerance &&
           distance(pixel, background) > tolerance;
}

// One side of a rectangle (in the picture's pixels) as the picture draws it: how many pixels thick
// the line of the colour is at most places along it, the share of places where it has that
// thickness, and the share where a pixel just beside the line is a soft blend of line and
// what lies beside it: `background` outside, `inside` inside (where no pixel has the line's colour,
// any pixel near). Where the rectangle holds things that shade (a frame's scroll bars, a button's
// face), `inside` is no colour: a pixel inside the line is judged against the one beyond it.
struct LineProfile {
    int thickness = 0;
    double even = 0, soft = 0;
};

LineProfile profile(const QImage& picture, const QRectF& rect, Side side, QColor colour, QColor background,
                    QColor inside, int inset) {
    const int tolerance = distance(colour, background) * 20 / 100;
    const auto [horizontal, edge, from, to] = scanOf(rect, side, inset);
    const int nearFrom = int(std::floor(edge)) - 2, nearTo = int(std::ceil(edge)) + 2;
    QMap<int, int> thicknesses;
    int soft = 0;
    for (int along = from; along < to; ++along) {
        const auto pixelAt = [&](int at) { return picture.pixelColor(horizontal ? QPoint(along, at) : QPoint(at, along)); };
        const auto validAt = [&](int at) { return picture.valid(horizontal ? QPoint(along, at) : QPoint(at, along)); };
        // Beside the line: a blend with what lies there, or where that shades, with the pixel beyond.
        const auto blendAt = [&](int at, int outward) {
            if (!validAt(at)) return false;
            const bool inner = side == Side::Top || side == Side::Left ? outward > 0 : outward < 0;
            QColor there = inner ? inside : background;
            if (!there.isValid()) {
                if (!validAt(at + outward)) return false;
                there = pixelAt(at + outward);
            }
            return isBlend(pixelAt(at), colour, there, distance(colour, there) * 20 / 100);
        };
        // The run of the line's colour nearest where the side falls: another line close beside it
        // (the next tab's, two units on) is not part of it.
        int thickness = 0, first = 0, last = 0;
        double nearest = 0;
        for (int at = nearFrom; at <= nearTo;) {
            if (!validAt(at) || distance(pixelAt(at), colour) > tolerance) {
                ++at;
                continue;
            }
            const int runFirst = at;
            while (at + 1 <= nearTo && validAt(at + 1) && distance(pixelAt(at + 1), colour) <= tolerance) ++at;
            const double away = edge < runFirst ? runFirst - edge : edge > at + 1 ? edge - (at + 1) : 0;
            if (thickness == 0 || away < nearest) {
                thickness = at - runFirst + 1, first = runFirst, last = at, nearest = away;
            }
            ++at;
        }
        bool blended = false;
        if (thickness > 0)
            blended = blendAt(first - 1, -1) || blendAt(last + 1, 1);
        else
            for (int at = nearFrom; at <= nearTo; ++at) blended = blended || blendAt(at, -1) || blendAt(at, 1);
        ++thicknesses[thickness];
        soft += blended;
    }
    LineProfile result;
    if (to <= from) return result;
    // The commonest thickness the line has where it is there at all.
    for (auto it = thicknesses.cbegin(); it != thicknesses.cend(); ++it)
        if (it.key() > 0 && (result.thickness == 0 || it.value() > thicknesses.value(result.thickness)))
            result.thickness = it.key();
    result.even = double(thicknesses.value(result.thickness)) / (to - from);
    result.soft = double(soft) / (to - from);
    return result;
}

// A widget's rectangle in the window's picture, in that picture's pixels.
QRectF inPicture(const QWidget* w, const QWidget* window, qreal factor) {
    const QRectF logical(w->mapTo(window, QPoint(0, 0)), w->size());
    return {logical.x() * factor, logical.y() * factor, logical.width() * factor, logical.height() * factor};
}

// How sharply the picture changes from one pixel to the next: the sum of the squared differences
// in grey between neighbours. Stretching spreads an edge over more pixels in smaller steps, and
// the squares of smaller steps add up to less.
double detail(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y + 1 < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        const uchar* below = grey.constScanLine(y + 1);
        for (int x = 0; x + 1 < grey.width(); ++x) {
            const double across = row[x + 1] - row[x], down = below[x] - row[x];
            sum += across * across + down * down;
        }
    }
    return sum;
}

}  // namespace

class WindowScalingTest : public QObject {
    Q_OBJECT
private slots:
    // A run meant for a scale (ORVANTA_TEST_SCALE) runs at it. Under Wine, QT_SCALE_FACTOR reaches
    // the program only as WINEQT_SCALE_FACTOR: set the other way, every run would be at 100 %.
    void initTestCase() {
        const QString meant = qEnvironmentVariable("ORVANTA_TEST_SCALE");
        if (meant.isEmpty()) return;
        const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        QVERIFY2(qFuzzyCompare(scale, meant.toDouble()),
                 qPrintable(QString("meant to run at %1, runs at %2").arg(meant).arg(scale)));
    }

    // The factor that brings the window and its frame inside a screen's free area, never below one
    // pixel a unit.
    void fitFactor_data() {
        QTest::addColumn<QRect>("freeArea");  // in the screen's units
        QTest::addColumn<double>("scale");    // pixels a unit
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<double>("factor");
        // The allowance for the frame is 8, 32, 8, 8: the window takes 791 x 721 in all. The frame
        // keeps its pixels as the window is scaled: the window gets what the frame leaves.
        const QMargins allowance = orvanta::kFrameAllowance, titleBar21(0, 21, 0, 0);
        QTest::newRow("large screen") << QRect(0, 0, 1920, 1032) << 1.0 << allowance << 1.0;
        QTest::newRow("exactly the room") << QRect(0, 0, 791, 721) << 1.0 << allowance << 1.0;
        QTest::newRow("1920 x 1080 at 150 %, 48-pixel task bar") << QRect(0, 0, 1280, 688) << 1.5 << allowance << 648.0 / 681;
        QTest::newRow("narrow, at 200 %") << QRect(0, 0, 700, 900) << 2.0 << allowance << 684.0 / 775;
        QTest::newRow("short and narrow at 200 %: the tighter") << QRect(0, 0, 700, 500) << 2.0 << allowance << 460.0 / 681;
        QTest::newRow("nothing known") << QRect() << 1.5 << allowance << 1.0;
        // Too small for the window at one pixel a unit: it stays at that size.
        QTest::newRow("1024 x 600 netbook") << QRect(0, 0, 1024, 600) << 1.0 << allowance << 1.0;
        QTest::newRow("1280 x 720, 40-pixel panel") << QRect(0, 0, 1280, 680) << 1.0 << titleBar21 << 1.0;
        QTest::newRow("1366 x 768, 48-pixel task bar") << QRect(0, 0, 1366, 720) << 1.0 << titleBar21 << 1.0;
        QTest::newRow("1366 x 768 at 150 %: down to one pixel a unit, no further")
            << QRect(0, 0, 910, 480) << 1.5 << allowance << 1 / 1.5;
        QTest::newRow("1366 x 768 at 125 %: as far as it fits") << QRect(0, 0, 1093, 576) << 1.25 << titleBar21
                                                                 << 555.0 / 681;
        QTest::newRow("a user's scaling below 1 is not scaled further") << QRect(0, 0, 1280, 680) << 0.8 << allowance << 1.0;
    }
    void fitFactor() {
        QFETCH(QRect, freeArea);
        QFETCH(double, scale);
        QFETCH(QMargins, frame);
        QFETCH(double, factor);
        QCOMPARE(orvanta::FitFactor(TForm1::kClientSize, frame, freeArea, scale), factor);
    }

    // Where the window and its frame go: centred in the free area, and where it is larger, with its
    // title bar and left edge inside the free area.
    void centredFramePosition_data() {
        QTest::addColumn<QRect>("freeArea");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("room to spare") << QRect(0, 0, 1920, 1032) << QPoint((1920 - 791) / 2, (1032 - 721) / 2);
        QTest::newRow("a panel at the top") << QRect(0, 40, 1920, 1040) << QPoint((1920 - 791) / 2, 40 + (1040 - 721) / 2);
        QTest::newRow("1024 x 600, a panel at the top") << QRect(0, 24, 1024, 576) << QPoint((1024 - 791) / 2, 24);
        QTest::newRow("narrower and shorter, a panel at the left") << QRect(48, 0, 700, 500) << QPoint(48, 0);
        QTest::newRow("second screen") << QRect(1920, 0, 1024, 600) << QPoint(1920 + (1024 - 791) / 2, 0);
    }
    void centredFramePosition() {
        QFETCH(QRect, freeArea);
        QFETCH(QPoint, position);
        QCOMPARE(orvanta::CentredFramePosition(TForm1::kClientSize, orvanta::kFrameAllowance, freeArea), position);
    }

    void everyLineOfTheSkinIsWhole() {
        TestDataFolder folder;
        MessageCapture capture;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const qreal factor = form.devicePixelRatioF();
        const QImage picture = form.grab().toImage();
        QCOMPARE(picture.size(), QSize(qRound(775 * factor), qRound(681 * factor)));

        // The skin's colours: lines, and what they are drawn on.
        const QColor listFrame("#b8b8b8"), controlBorder("#8d9bb8"), groupBorder("#b7c1d6"), page("#f6f8fb"),
            window("#eef1f6");
        const QList<Side> allSides{Side::Top, Side::Bottom, Side::Left, Side::Right};
        struct Line {
            QString what;
            QRectF rect;
            QColor colour, background;
            QList<Side> sides;
        };
        QList<Line> lines;
        const auto rectOf = [&](const char* name) { return inPicture(child<QWidget>(&form, name), &form, factor); };
        lines.append({"the list's frame", rectOf("DBGrid1"), listFrame, page, allSides});
        auto* grid = child<QTableView>(&form, "DBGrid1");
        const QColor headerLine("#ababab"), headerFace("#e7e7e7"), indicatorFace("#f4f4f4");
        lines.append({"the column titles' lower line", inPicture(grid->horizontalHeader(), &form, factor), headerLine,
                      headerFace, {Side::Bottom}});
        // The row indicator's line runs down as far as there are rows.
        QHeaderView* indicator = grid->verticalHeader();
        QRectF indicatorRect = inPicture(indicator, &form, factor);
        indicatorRect.setHeight(std::min(indicator->length(), indicator->height()) * factor);
        lines.append({"the row indicator's line", indicatorRect, headerLine, indicatorFace, {Side::Right}});
        QWidget* corner = grid->findChild<QAbstractButton*>();
        QVERIFY(corner);
        lines.append({"the corner's lines", inPicture(corner, &form, factor), headerLine, headerFace,
                      {Side::Right, Side::Bottom}});
        for (const char* name : {"Button_Search", "Button_Refresh", "Button_Copy", "Button1", "Button2"})
            lines.append({name, rectOf(name), controlBorder, page, allSides});
        for (const char* name : {"Button_Close", "Button_Updata"}) lines.append({name, rectOf(name), controlBorder, window, allSides});
        lines.append({"the keyword box", rectOf("searchkeyword"), controlBorder, page, allSides});
        lines.append({"the group box", rectOf("GroupBox1"), groupBorder, window, allSides});
        // The page frame lies around the pages' stack; the selected tab opens into its top.
        auto* tabs = child<QTabWidget>(&form, "PageControl1");
        const QRectF frame = inPicture(tabs->findChild<QStackedWidget*>(), &form, factor).adjusted(-factor, -factor, factor, factor);
        lines.append({"the page frame", frame, controlBorder, window, {Side::Bottom, Side::Left, Side::Right}});
        const QRectF tabBar = inPicture(tabs->tabBar(), &form, factor);
        lines.append({"the page frame beside the tabs", QRectF(QPointF(tabBar.right(), frame.top()), frame.bottomRight()),
                      controlBorder, window, {Side::Top}});

        QStringList broken;
        for (const Line& line : lines)
            for (Side side : line.sides) {
                const double share = lineShare(picture, line.rect, side, line.colour, line.background);
                if (share < 0.95) broken << QString("%1, %2 side: %3 %").arg(line.what, sideName(side)).arg(int(share * 100));
            }
        if (!broken.isEmpty()) picture.save(QDir::tempPath() + "/orvanta-scaling-grab.png");
        QVERIFY2(broken.isEmpty(), qPrintable(QString("at %1: ").arg(factor) + broken.join("; ")));
    }

    // The lines of the list (its frame, the column titles' and the row indicator's lines, the rules
    // between rows) and of the skin's controls (buttons, the keyword box, the group box, the tabs
    // and the page frame) are whole pixels in the skin's colour, one thickness along each line and
    // the same for all of them: none drawn soft between two pixels, no rule thicker than the next.
    // A button's line keeps this in the colours of focus and of the pointer on it.
    void linesAreOneWholeThickness() {
        TestDataFolder folder;
        MessageCapture capture;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const qreal factor = form.devicePixelRatioF();
        auto* grid = child<QTableView>(&form, "DBGrid1");
        QVERIFY(grid->model() && grid->model()->rowCount() > 10);

        const QColor listFrame("#b8b8b8"), page("#f6f8fb"), window("#eef1f6"), headerLine("#ababab"),
            headerFace("#e7e7e7"), indicatorFace("#f4f4f4"), rule("#c7c7c7"), cell("#ffffff"), control("#8d9bb8"),
            group("#b7c1d6"), focused("#3d5a99"), pointedAt("#5b6f99");
        const QColor shaded;  // no one colour inside: the pixel beyond is what a pixel there is judged against
        struct Line {
            QString what;
            QRectF rect;
            QColor colour, background;
            Side side;
            QColor inside;
            int inset = 4;  // pixels left out at either end
        };
        QList<Line> lines;
        const QList<Side> allSides{Side::Top, Side::Bottom, Side::Left, Side::Right};
        const auto rectOf = [&](const QWidget* w) { return inPicture(w, &form, factor); };
        // A frame with corners rounded by `radius` units is looked at between its curves.
        const auto addFrame = [&](const QString& what, const QRectF& rect, QColor colour, QColor background,
                                  QColor inside, QList<Side> sides, int radius = 0) {
            for (Side side : sides)
                lines.append({QString("%1, %2 side").arg(what, sideName(side)), rect, colour, background, side,
                              inside, int(std::ceil(radius * factor)) + 4});
        };

        addFrame("the list's frame", rectOf(grid), listFrame, page, shaded, allSides);
        lines.append({"the column titles' lower line", rectOf(grid->horizontalHeader()), headerLine, headerFace,
                      Side::Bottom, headerFace});
        QHeaderView* indicator = grid->verticalHeader();
        QRectF indicatorRect = rectOf(indicator);
        indicatorRect.setHeight(std::min(indicator->length(), indicator->height()) * factor);
        lines.append({"the row indicator's line", indicatorRect, headerLine, indicatorFace, Side::Right, indicatorFace});
        // The rule under each whole row shown but the first (the current row, on the selection's colour).
        const QPoint viewport = grid->viewport()->mapTo(&form, QPoint(0, 0));
        const int columnEnd = std::min(grid->viewport()->width(), grid->horizontalHeader()->length());
        for (int row = 1; row < grid->model()->rowCount() &&
                          grid->rowViewportPosition(row) + grid->rowHeight(row) <= grid->viewport()->height();
             ++row) {
            const int y = viewport.y() + grid->rowViewportPosition(row) + grid->rowHeight(row) - 1;
            lines.append({QString("the rule under row %1").arg(row),
                          QRectF(viewport.x() * factor, y * factor, columnEnd * factor, factor), rule, cell, Side::Top, cell});
        }

        for (const char* name : {"Button_Search", "Button_Refresh", "Button_Copy", "Button1", "Button2"})
            addFrame(name, rectOf(child<QWidget>(&form, name)), control, page, shaded, allSides, 3);
        for (const char* name : {"Button_Close", "Button_Updata"})
            addFrame(name, rectOf(child<QWidget>(&form, name)), control, window, shaded, allSides, 3);
        addFrame("the keyword box", rectOf(child<QWidget>(&form, "searchkeyword")), control, page, cell, allSides);
        addFrame("the group box", rectOf(child<QWidget>(&form, "GroupBox1")), group, page, page, allSides, 2);
        // The tabs, the selected one open into the page below it; the page frame around the pages'
        // stack, its top line beside the tabs.
        auto* tabs = child<QTabWidget>(&form, "PageControl1");
        QTabBar* bar = tabs->tabBar();
        QCOMPARE(tabs->currentIndex(), 0);
        for (int index = 0; index < bar->count(); ++index) {
            const QRect tab = bar->tabRect(index).adjusted(0, 0, -2, 0);  // the skin's 2 units after each
            const QRectF inPicture(QPointF(bar->mapTo(&form, tab.topLeft())) * factor, QSizeF(tab.size()) * factor);
            const QString what = QString("tab %1").arg(bar->tabText(index));
            addFrame(what, inPicture, control, window, shaded, {Side::Top, Side::Left, Side::Right});
            // Under the others lies the group box's line.
            if (index != tabs->currentIndex()) addFrame(what, inPicture, control, group, shaded, {Side::Bottom});
        }
        const QRectF pages = rectOf(tabs->findChild<QStackedWidget*>()).adjusted(-factor, -factor, factor, factor);
        // Inside it lies the group box's line.
        addFrame("the page frame", pages, control, window, group, {Side::Bottom, Side::Left, Side::Right});
        const QRectF barRect = rectOf(bar);
        addFrame("the page frame beside the tabs", QRectF(QPointF(barRect.right(), pages.top()), pages.bottomRight()),
                 control, window, group, {Side::Top});

        QStringList broken;
        QMap<int, QStringList> byThickness;
        QImage picture = form.grab().toImage();
        const auto look = [&](const QList<Line>& these) {
            for (const Line& line : these) {
                const LineProfile drawn =
                    profile(picture, line.rect, line.side, line.colour, line.background, line.inside, line.inset);
                byThickness[drawn.thickness] << line.what;
                // Lines that meet it (a header's under each section, the rules beside the row
                // indicator) make it thicker or look soft at a few places; a soft line is soft all along.
                if (drawn.thickness == 0 || drawn.even < 0.9 || drawn.soft > 0.1)
                    broken << QString("%1: %2 px thick at %3 % of it, soft at %4 %")
                                  .arg(line.what).arg(drawn.thickness).arg(int(drawn.even * 100)).arg(int(drawn.soft * 100));
            }
        };
        look(lines);

        // A button with the focus, then one with the pointer on it.
        auto* search = child<QPushButton>(&form, "Button_Search");
        auto* copy = child<QPushButton>(&form, "Button_Copy");
        search->setFocus();
        // Into the window, then onto the button, as a pointer comes.
        QTest::mouseMove(form.windowHandle(), QPoint(5, 5));
        QTest::mouseMove(form.windowHandle(), copy->mapTo(&form, copy->rect().center()));
        QTRY_VERIFY(search->hasFocus() && copy->underMouse());
        QCoreApplication::processEvents();
        picture = form.grab().toImage();
        lines.clear();
        addFrame("Button_Search with the focus", rectOf(search), focused, page, shaded, allSides, 3);
        addFrame("Button_Copy under the pointer", rectOf(copy), pointedAt, page, shaded, allSides, 3);
        look(lines);
        // The pointer on the button with the focus: the focus colour still.
        QTest::mouseMove(form.windowHandle(), search->mapTo(&form, search->rect().center()));
        QTRY_VERIFY(search->underMouse());
        QCoreApplication::processEvents();
        picture = form.grab().toImage();
        lines.clear();
        addFrame("Button_Search with the focus and the pointer", rectOf(search), focused, page, shaded, allSides, 3);
        look(lines);
        for (Side side : allSides) {
            const int inFocusColour = pixelsOfColour(picture, rectOf(search), side, focused);
            if (inFocusColour == 0 || pixelsOfColour(picture, rectOf(search), side, pointedAt) >= inFocusColour)
                broken << QString("Button_Search with the focus and the pointer, %1 side: drawn in the pointer's colour")
                              .arg(sideName(side));
        }

        // Where the two scroll bars meet (rows made taller to bring the vertical one): the square's
        // top and left lines, and the list's frame beside it, are whole lines as the rest of the frame.
        for (int row = 0; row < grid->model()->rowCount(); ++row) grid->setRowHeight(row, 40);
        QTRY_VERIFY(grid->verticalScrollBar()->isVisible() && grid->horizontalScrollBar()->isVisible());
        const QRectF corner(QPointF(grid->verticalScrollBar()->mapTo(&form, QPoint(0, 0)).x(),
                                    grid->horizontalScrollBar()->mapTo(&form, QPoint(0, 0)).y()) * factor,
                            QSizeF(grid->verticalScrollBar()->width(), grid->horizontalScrollBar()->height()) * factor);
        const QColor cornerLine("#bfbfbf"), cornerFace("#efefef"), scrollBar("#eef1f6");
        lines.clear();
        addFrame("the scroll bars' corner", corner, cornerLine, scrollBar, cornerFace, {Side::Top, Side::Left});
        const QRectF list = rectOf(grid);
        addFrame("the list's frame beside the scroll bars' corner",
                 QRectF(corner.topLeft(), list.bottomRight()), listFrame, page, cornerFace, {Side::Right, Side::Bottom});
        picture = form.grab().toImage();
        look(lines);
        for (int row = 0; row < grid->model()->rowCount(); ++row) grid->setRowHeight(row, 18);
        QTRY_VERIFY(!grid->verticalScrollBar()->isVisible());

        // Scrolled to the right, the full list and a list of one row keep the title column's
        // right rule, as far down as there are rows.
        const auto addColumnRule = [&](const QString& what) {
            const int rows = std::min(grid->verticalHeader()->length(), grid->viewport()->height());
            const int x = viewport.x() + grid->columnViewportPosition(1) + grid->columnWidth(1) - 1;
            QVERIFY2(x < viewport.x() + grid->viewport()->width(), qPrintable(what + ": the column's end is not shown"));
            lines.append({what, QRectF(x * factor, viewport.y() * factor, factor, rows * factor), rule, cell, Side::Left,
                          QColor()});
        };
        lines.clear();
        QScrollBar* across = grid->horizontalScrollBar();
        QVERIFY(across->maximum() > 0);
        across->setValue(across->maximum());
        QCoreApplication::processEvents();
        addColumnRule("the title column's right rule, scrolled right");
        picture = form.grab().toImage();
        look(lines);
        lines.clear();
        child<QLineEdit>(&form, "searchkeyword")->setText("静夜思");
        child<QPushButton>(&form, "Button_Search")->click();
        QCOMPARE(grid->model()->rowCount(), 1);
        QCoreApplication::processEvents();  // the scroll bars laid out for one row
        across->setValue(across->maximum());
        QCoreApplication::processEvents();
        addColumnRule("the title column's right rule, one row, scrolled right");
        picture = form.grab().toImage();
        look(lines);

        // A field drawn without a frame (the version on the second page) has no line round it.
        tabs->setCurrentIndex(1);
        QCoreApplication::processEvents();
        picture = form.grab().toImage();
        auto* version = child<QLineEdit>(&form, "Edit_SoftVer");
        QVERIFY(!version->hasFrame());
        for (Side side : allSides) {
            const double share = lineShare(picture, rectOf(version), side, control, page);
            if (share > 0.2)
                broken << QString("the frameless version field has a line on its %1 side (%2 %)")
                              .arg(sideName(side)).arg(int(share * 100));
        }

        if (byThickness.size() > 1) {
            QStringList sizes;
            for (auto it = byThickness.cbegin(); it != byThickness.cend(); ++it)
                sizes << QString("%1 px: %2").arg(it.key()).arg(it.value().join(", "));
            broken << "lines of different thickness (" + sizes.join("; ") + ")";
        }
        if (!broken.isEmpty()) picture.save(QDir::tempPath() + "/orvanta-lines.png");
        QVERIFY2(broken.isEmpty(), qPrintable(QString("at %1: ").arg(factor) + broken.join("; ")));
    }

    // The banner on screen is, pixel for pixel, the picture made for the screen's scale, or at a
    // scale between whole ones the three-times picture brought to exactly the screen's pixels.
    void bannerIsThePictureForTheScreen() {
        TestDataFolder folder;
        MessageCapture capture;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QString differences;
        QVERIFY2(bannerIsPictureFor(form, form.devicePixelRatioF(), &differences), qPrintable(differences));
        // Its detail, the measure a person sees: one stretched from the design size is soft.
        const qreal factor = form.devicePixelRatioF();
        const QSize pixels = (QSizeF(775, 130) * factor).toSize();
        const QRect shown(QPoint(0, 0), pixels - QSize(1, 1));
        const QImage onScreen = form.grab().toImage().copy(shown);
        QImage best(":/images/banner@3x.jpg");
        QVERIFY(!best.isNull());
        best = best.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).copy(shown);
        const double ratio = detail(onScreen) / detail(best);
        QVERIFY2(ratio > 0.9, qPrintable(QString("at %1 the banner has %2 of the detail it can have").arg(factor).arg(ratio)));
    }

    // Moved to a screen of another scale, the window shows the banner made for that screen.
    // Run with two screens of their own (two-screens.json); elsewhere there is one.
    void bannerFollowsTheWindowToAnotherScreen() {
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (screens.size() < 2) QSKIP("one screen here; run with -platform offscreen:configfile=two-screens.json");
        QVERIFY(screens[0]->devicePixelRatio() != screens[1]->devicePixelRatio());
        TestDataFolder folder;
        MessageCapture capture;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QScreen* from = form.screen();
        QScreen* to = from == screens[0] ? screens[1] : screens[0];
        QString differences;
        QCOMPARE(form.devicePixelRatioF(), from->devicePixelRatio());
        QVERIFY2(bannerIsPictureFor(form, form.devicePixelRatioF(), &differences), qPrintable(differences));

        form.windowHandle()->setScreen(to);
        form.move(to->geometry().topLeft() + QPoint(20, 20));
        QTRY_COMPARE(form.devicePixelRatioF(), to->devicePixelRatio());
        // The whole window, not the old screen's pixels of it.
        QTRY_COMPARE(form.size(), TForm1::kClientSize);
        QVERIFY2(bannerIsPictureFor(form, to->devicePixelRatio(), &differences), qPrintable(differences));
    }

private:
    // Whether the window's banner, as the window shows it at `factor`, is the picture for that
    // scale pixel for pixel (the last row and column, which may share a pixel with what lies below
    // and beside, left out).
    static bool bannerIsPictureFor(TForm1& form, qreal factor, QString* differences) {
        const QSize pixels = (QSizeF(775, 130) * factor).toSize();
        const QRect shown(QPoint(0, 0), pixels - QSize(1, 1));
        const int whole = int(std::round(factor));
        const bool wholeScale = std::abs(factor - whole) < 0.001 && whole <= 3;
        const QString made = !wholeScale || whole == 3 ? ":/images/banner@3x.jpg"
                           : whole == 2                ? ":/images/banner@2x.jpg"
                                                       : ":/images/banner.jpg";
        QImage expected(made);
        if (expected.isNull()) {
            *differences = made + " is missing";
            return false;
        }
        if (expected.size() != pixels) expected = expected.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        expected = expected.copy(shown).convertToFormat(QImage::Format_RGB32);
        const QImage onScreen = form.grab().toImage().copy(shown).convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (distance(onScreen.pixelColor(x, y), expected.pixelColor(x, y)) > 2) ++differing;
        if (differing == 0) return true;
        onScreen.save(QDir::tempPath() + "/orvanta-banner-shown.png");
        *differences = QString("at %1 the banner differs from %2 brought to %3 x %4 pixels in %5 of %6 pixels")
                           .arg(factor).arg(made).arg(pixels.width()).arg(pixels.height()).arg(differing)
                           .arg(shown.width() * shown.height());
        return false;
    }
};

ORVANTA_WINDOW_TEST_MAIN(WindowScalingTest)
#include "window_scaling_test.moc"
