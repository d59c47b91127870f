#pragma once

class TTranslation;

// The captions of the standard message dialog in the three languages (a language without
// a text keeps the Portuguese one), for a form's translation table.
void AddMessageDialogTexts(TTranslation& translation);
