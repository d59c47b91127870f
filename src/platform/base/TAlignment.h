#pragma once

// Horizontal alignment of a text in its frame. One type for the window toolkit and the
// report engine, so that code using both (a listing laid out from a grid) compiles.
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
