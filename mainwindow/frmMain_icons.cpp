/*
 * Paints each Glyph as vector strokes and fills and turns the result into pixmaps and icons.
 * GlyphPixmap makes a transparent pixmap sized for the application's device pixel ratio, and
 * drawGlyph paints into it in logical pixels. Every shape is given as fractions of the target
 * rectangle, so one description serves any size. GlyphIcon calls GlyphPixmap twice, at the asked
 * size and at double it. Ink, Accent and Warm are the shared colours. RestoreFile is drawn by
 * calling drawGlyph again for the cloud it sits on.
 */
#include "mainwindow/frmMain_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor Ink(60, 74, 90);
const QColor Accent(39, 121, 201);
const QColor Warm(214, 120, 30);

void drawGlyph(QPainter &p, Glyph glyph, const QRectF &r)
{
    const double w = r.width();
    const double h = r.height();
    const double s = std::min(w, h);
    const QPointF c = r.center();
    QPen pen(Ink, std::max(1.2, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Maps a fractional rectangle into r; with r = 16×16 at the origin, box(0.18, 0.45, 0.64,
    // 0.45) becomes (2.88, 7.2, 10.24, 7.2).
    auto box = [&](double x, double y, double bw, double bh) {
        return QRectF(r.left() + x * w, r.top() + y * h, bw * w, bh * h);
    };
    auto pt = [&](double x, double y) { return QPointF(r.left() + x * w, r.top() + y * h); };
    switch (glyph) {
    case Glyph::Lock:
    case Glyph::Padlock: {
        // Both locks share one drawing; only Padlock fills the body, and Lock leaves it
        // see-through.
        const bool big = glyph == Glyph::Padlock;
        p.setBrush(big ? QColor(230, 236, 244) : QColor(Qt::transparent));
        p.drawRoundedRect(box(0.18, 0.45, 0.64, 0.45), s * 0.06, s * 0.06);
        p.setBrush(Qt::NoBrush);
        // Arc angles are in sixteenths of a degree, so 0 to 180*16 is the upper half. That half
        // ends at y 0.43, the centre of its box, and the two short lines below bridge it down to
        // the body's top at 0.45.
        p.drawArc(box(0.3, 0.12, 0.4, 0.62), 0, 180 * 16);
        p.drawLine(pt(0.3, 0.43), pt(0.3, 0.45));
        p.drawLine(pt(0.7, 0.43), pt(0.7, 0.45));
        // The keyhole is a filled dot with a stem hanging below it.
        p.setBrush(Ink);
        p.drawEllipse(QPointF(c.x(), r.top() + 0.64 * h), s * 0.05, s * 0.05);
        p.drawLine(pt(0.5, 0.66), pt(0.5, 0.76));
        break;
    }
    case Glyph::NewRecord:
    case Glyph::NewFile:
        // The page outline returns to its first point along a diagonal, which cuts off the
        // top-right corner.
        p.drawPolyline(QPolygonF{pt(0.6, 0.1), pt(0.2, 0.1), pt(0.2, 0.9), pt(0.8, 0.9), pt(0.8, 0.3), pt(0.6, 0.1)});
        // The plus sign uses the accent colour, 1.2 times the outline's width.
        p.setPen(QPen(Accent, pen.widthF() * 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(pt(0.5, 0.4), pt(0.5, 0.75));
        p.drawLine(pt(0.33, 0.575), pt(0.67, 0.575));
        break;
    case Glyph::Copy:
        p.drawRoundedRect(box(0.15, 0.1, 0.5, 0.6), s * 0.05, s * 0.05);
        // The back sheet stays hollow, and the front sheet is filled white so that it hides the
        // back sheet where they overlap.
        p.setBrush(QColor(255, 255, 255));
        p.drawRoundedRect(box(0.35, 0.3, 0.5, 0.6), s * 0.05, s * 0.05);
        break;
    case Glyph::Paste:
        p.drawRoundedRect(box(0.18, 0.15, 0.64, 0.75), s * 0.05, s * 0.05);
        // The clip is drawn after the board, so it covers the board's top edge.
        p.setBrush(Accent);
        p.drawRoundedRect(box(0.35, 0.08, 0.3, 0.15), s * 0.03, s * 0.03);
        p.setBrush(Qt::NoBrush);
        p.drawLine(pt(0.32, 0.45), pt(0.68, 0.45));
        p.drawLine(pt(0.32, 0.62), pt(0.68, 0.62));
        break;
    case Glyph::Delete:
    case Glyph::Trash:
        p.drawLine(pt(0.15, 0.22), pt(0.85, 0.22));
        p.drawLine(pt(0.4, 0.12), pt(0.6, 0.12));
        p.drawPolyline(QPolygonF{pt(0.25, 0.25), pt(0.3, 0.9), pt(0.7, 0.9), pt(0.75, 0.25)});
        p.drawLine(pt(0.43, 0.4), pt(0.43, 0.75));
        p.drawLine(pt(0.57, 0.4), pt(0.57, 0.75));
        break;
    case Glyph::Menu:
        for (const double y : {0.28, 0.5, 0.72})
            p.drawLine(pt(0.18, y), pt(0.82, y));
        break;
    case Glyph::Search:
        p.drawEllipse(box(0.12, 0.12, 0.5, 0.5));
        p.drawLine(pt(0.55, 0.55), pt(0.85, 0.85));
        break;
    case Glyph::Calc:
        p.drawRoundedRect(box(0.2, 0.1, 0.6, 0.8), s * 0.06, s * 0.06);
        p.drawLine(pt(0.32, 0.3), pt(0.68, 0.3));
        // With a round-cap pen, each point shows as a dot as wide as the pen, giving a
        // three-by-two keypad.
        for (const double y : {0.5, 0.7})
            for (const double x : {0.35, 0.5, 0.65})
                p.drawPoint(pt(x, y));
        break;
    case Glyph::Dropdown:
    case Glyph::ArrowDown:
        p.drawPolyline(QPolygonF{pt(0.25, 0.38), pt(0.5, 0.63), pt(0.75, 0.38)});
        break;
    case Glyph::ArrowUp:
        p.drawPolyline(QPolygonF{pt(0.25, 0.62), pt(0.5, 0.37), pt(0.75, 0.62)});
        break;
    case Glyph::Clear:
    case Glyph::Close:
        p.drawLine(pt(0.28, 0.28), pt(0.72, 0.72));
        p.drawLine(pt(0.72, 0.28), pt(0.28, 0.72));
        break;
    case Glyph::Save:
        p.drawRoundedRect(box(0.15, 0.15, 0.7, 0.7), s * 0.05, s * 0.05);
        p.drawRect(box(0.32, 0.15, 0.36, 0.22));
        p.setBrush(Accent);
        p.drawRect(box(0.3, 0.55, 0.4, 0.3));
        break;
    case Glyph::Alert: {
        // Only the colour changes; the triangle keeps NoBrush, so it stays an outline.
        p.setPen(QPen(Warm, pen.widthF(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolygon(QPolygonF{pt(0.5, 0.1), pt(0.9, 0.85), pt(0.1, 0.85)});
        p.drawLine(pt(0.5, 0.38), pt(0.5, 0.6));
        p.drawPoint(pt(0.5, 0.72));
        break;
    }
    case Glyph::Backup:
    case Glyph::BackupDone:
    case Glyph::BackupOff: {
        // The cloud is the union of three circles and a rectangle that fills in its flat base.
        QPainterPath cloud;
        cloud.addEllipse(box(0.12, 0.4, 0.35, 0.35));
        cloud.addEllipse(box(0.3, 0.22, 0.42, 0.45));
        cloud.addEllipse(box(0.55, 0.4, 0.33, 0.35));
        cloud.addRect(box(0.3, 0.5, 0.4, 0.25));
        p.setPen(Qt::NoPen);
        // BackupOff is grey, BackupDone uses the accent colour and Backup uses the warning colour.
        p.setBrush(glyph == Glyph::BackupOff ? QColor(170, 176, 184) : glyph == Glyph::BackupDone ? Accent : Warm);
        // With the path's default odd-even fill, the overlaps of the circles would be left empty;
        // simplified() merges them into one outline so the whole cloud is filled.
        p.drawPath(cloud.simplified());
        break;
    }
    case Glyph::CopyStackOff:
    case Glyph::CopyStackValue:
    case Glyph::CopyStackRecord:
    case Glyph::CopyStackInUse: {
        // Off: grey; a click adds one value: the top card marked; the whole record: every card
        // marked; values queued: every card in the warning colour.
        const QColor off(170, 176, 184);
        const QColor ink = glyph == Glyph::CopyStackOff ? off : Ink;
        const QColor fill = glyph == Glyph::CopyStackInUse ? Warm : Accent;
        // Three bars, each 0.15 high and spaced 0.22 apart, start at 0.2, 0.42 and 0.64, which
        // leaves a 0.07 gap between them.
        for (int card = 0; card < 3; ++card) {
            const bool marked = glyph == Glyph::CopyStackInUse || glyph == Glyph::CopyStackRecord
                                || (glyph == Glyph::CopyStackValue && card == 0);
            // A marked card is filled without an outline, so the gaps between the cards stay.
            p.setPen(marked ? QPen(Qt::NoPen) : QPen(ink, pen.widthF(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(marked ? fill : QColor(Qt::transparent));
            p.drawRoundedRect(box(0.2, 0.2 + 0.22 * card, 0.6, 0.15), s * 0.04, s * 0.04);
        }
        break;
    }
    case Glyph::OpenFile:
        p.drawPolyline(QPolygonF{pt(0.1, 0.8), pt(0.1, 0.2), pt(0.4, 0.2), pt(0.48, 0.3), pt(0.85, 0.3), pt(0.85, 0.42)});
        p.setBrush(QColor(230, 236, 244));
        // The folder's front is drawn after its back outline and filled, so it covers the lower
        // part of the back.
        p.drawPolygon(QPolygonF{pt(0.1, 0.8), pt(0.25, 0.45), pt(0.95, 0.45), pt(0.8, 0.8)});
        break;
    case Glyph::RestoreFile:
        // Draws the BackupDone cloud in a box raised by 5% and 90% tall, then overlays a white
        // down arrow. The recursive call changes the pen, so a new pen is set right after it.
        drawGlyph(p, Glyph::BackupDone, box(0.0, -0.05, 1.0, 0.9));
        p.setPen(QPen(Qt::white, pen.widthF() * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(pt(0.5, 0.32), pt(0.5, 0.6));
        p.drawPolyline(QPolygonF{pt(0.38, 0.5), pt(0.5, 0.62), pt(0.62, 0.5)});
        break;
    case Glyph::Bell:
        p.drawPolyline(QPolygonF{pt(0.2, 0.72), pt(0.3, 0.6), pt(0.3, 0.4)});
        // The bell's sides and rim are polylines, its dome is the upper half of an arc, and the
        // clapper is a single dot.
        p.drawArc(box(0.3, 0.18, 0.4, 0.45), 0, 180 * 16);
        p.drawPolyline(QPolygonF{pt(0.7, 0.4), pt(0.7, 0.6), pt(0.8, 0.72), pt(0.2, 0.72)});
        p.drawPoint(pt(0.5, 0.84));
        break;
    case Glyph::Clock:
        p.drawEllipse(box(0.15, 0.15, 0.7, 0.7));
        // The hands run from twelve o'clock to the centre and then down to the right.
        p.drawPolyline(QPolygonF{pt(0.5, 0.3), pt(0.5, 0.5), pt(0.65, 0.6)});
        break;
    case Glyph::Pencil:
        p.drawPolygon(QPolygonF{pt(0.2, 0.8), pt(0.25, 0.62), pt(0.65, 0.22), pt(0.78, 0.35), pt(0.38, 0.75)});
        break;
    case Glyph::Number:
        p.drawLine(pt(0.4, 0.2), pt(0.33, 0.8));
        p.drawLine(pt(0.67, 0.2), pt(0.6, 0.8));
        p.drawLine(pt(0.2, 0.4), pt(0.82, 0.4));
        p.drawLine(pt(0.18, 0.6), pt(0.8, 0.6));
        break;
    case Glyph::NumberAscending:
        // A smaller number sign with an arrow pointing up beside it.
        p.drawLine(pt(0.3, 0.25), pt(0.25, 0.75));
        p.drawLine(pt(0.5, 0.25), pt(0.45, 0.75));
        p.drawLine(pt(0.12, 0.42), pt(0.6, 0.42));
        p.drawLine(pt(0.1, 0.6), pt(0.58, 0.6));
        // The arrow's shaft runs from bottom to top, and its head sits at the top end.
        p.drawLine(pt(0.8, 0.8), pt(0.8, 0.2));
        p.drawPolyline(QPolygonF{pt(0.68, 0.34), pt(0.8, 0.2), pt(0.92, 0.34)});
        break;
    case Glyph::Key:
        // A round bow, a shaft to the right and two teeth of different lengths.
        p.drawEllipse(box(0.12, 0.3, 0.35, 0.35));
        p.drawLine(pt(0.47, 0.48), pt(0.88, 0.48));
        p.drawLine(pt(0.78, 0.48), pt(0.78, 0.64));
        p.drawLine(pt(0.66, 0.48), pt(0.66, 0.6));
        break;
    case Glyph::PinPad:
        // A narrow handle of three dots beside the PIN pad.
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        for (const double y : {0.3, 0.5, 0.7})
            p.drawEllipse(QPointF(c.x(), r.top() + y * h), w * 0.3, w * 0.3);
        break;
    case Glyph::Program:
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        // A filled accent square with no outline, with a white lock outline drawn over it at a pen
        // of s/10.
        p.drawRoundedRect(box(0.06, 0.06, 0.88, 0.88), s * 0.18, s * 0.18);
        p.setPen(QPen(Qt::white, s / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawRoundedRect(box(0.3, 0.48, 0.4, 0.3), s * 0.04, s * 0.04);
        p.drawArc(box(0.36, 0.24, 0.28, 0.46), 0, 180 * 16);
        break;
    }
}

} // namespace

QPixmap GlyphPixmap(Glyph glyph, QSize size)
{
    // The ratio falls back to 1.0 when no application object exists. The pixmap is allocated in
    // device pixels and tagged with the ratio, so a 16×16 request at ratio 2 gives 32×32 pixels
    // that paint as 16×16.
    const qreal ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before any drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawGlyph(p, glyph, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QIcon GlyphIcon(Glyph glyph, int size)
{
    QIcon icon;
    // Adds one pixmap at the size and one at double the size; QIcon chooses between them by the
    // size asked of it.
    for (const int scale : {1, 2})
        icon.addPixmap(GlyphPixmap(glyph, QSize(size, size) * scale));
    return icon;
}
