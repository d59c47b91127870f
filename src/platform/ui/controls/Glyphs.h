#pragma once

#include <QIcon>

class QPainter;
class QRectF;

// The toolkit's own small pictures for the actions of the toolbars, drawn as vectors so
// that they are crisp at any size and pixel ratio. Each has an enabled and a greyed,
// disabled state.
enum class TGlyphKind {
    New,
    Edit,
    Delete,
    Find,
    Filter,
    Print,
    Exit,
    Save,
    Ok,
    Cancel,
    Search,
    SelectAll,
    SelectNone,
    SelectInvert,
    Export,
    Import,
    Refresh
};

void PaintGlyph(QPainter& painter, const QRectF& rect, TGlyphKind kind, bool enabled = true);
// An icon that draws the glyph (QIcon::Disabled mode draws it greyed).
QIcon GlyphIcon(TGlyphKind kind);
