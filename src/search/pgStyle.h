#pragma once

// How a pick-list dialog presents itself: a plain list, or a list with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };
