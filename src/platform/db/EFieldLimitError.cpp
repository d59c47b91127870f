/*
 * Words the refusal from the field's limit and copies the name, title and limit numbers out of the
 * field, so the exception does not depend on the field afterwards.
 */
#include "EFieldLimitError.h"

#include "TField.h"

namespace {

QString Text(const TField& field) {
    const TFieldLimit& l = field.Limit();
    // A length above zero marks a text limit, the same test IsText makes, so it comes before the
    // number limits.
    if (l.size > 0)
        return QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres")
            .arg(field.DisplayLabel())
            .arg(l.size);
    // The precision counts the digits in all: precision 10 and scale 2 read as 10 digits, 2 of
    // them after the comma.
    if (l.scale > 0)
        return QStringLiteral("O campo \"%1\" aceita números de no máximo %2 dígitos, %3 deles "
                              "depois da vírgula")
            .arg(field.DisplayLabel())
            .arg(l.precision)
            .arg(l.scale);
    return QStringLiteral("O campo \"%1\" aceita números de no máximo %2 dígitos")
        .arg(field.DisplayLabel())
        .arg(l.precision);
}

} // namespace

EFieldLimitError::EFieldLimitError(const TField& field)
    : EDatabaseError(Text(field)), name_(field.FieldName()), title_(field.DisplayLabel()),
      size_(field.Limit().size), precision_(field.Limit().precision), scale_(field.Limit().scale) {}
