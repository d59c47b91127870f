#pragma once

#include "EDatabaseError.h"

class TField;

// A value that the column of its field cannot hold (a text longer than its length, a number
// with more digits than its precision), refused before anything is sent to the database.
// It names the field by its title and says the limit, so that a screen can word the same
// refusal in the user's language.
class EFieldLimitError : public EDatabaseError {
public:
    explicit EFieldLimitError(const TField& field);

    const QString& FieldName() const { return name_; }
    const QString& FieldTitle() const { return title_; }
    // Characters for a text; digits (in all, and after the point) for a number.
    bool IsText() const { return size_ > 0; }
    int Size() const { return size_; }
    int Precision() const { return precision_; }
    int Scale() const { return scale_; }

private:
    QString name_;
    QString title_;
    int size_ = 0;
    int precision_ = 0;
    int scale_ = 0;
};
