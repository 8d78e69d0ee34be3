#include "fields/InvalidTextStyle.h"

#include "fields/AccessibleValue.h"

#include <QLineEdit>
#include <QPalette>
#include <QVariant>

namespace {

// Reds that keep a readable contrast on a light and on a dark field.
QColor invalidTextColour(const QPalette& palette) {
    return palette.color(QPalette::Base).lightness() < 128 ? QColor(0xFF, 0x6B, 0x6B)
                                                           : QColor(0xD3, 0x2F, 0x2F);
}

} // namespace

void InvalidTextStyle::apply(QLineEdit* field, const QString& whyInvalid) {
    const QVariant shown = field->property(AccessibleValue::invalidProperty);
    const bool invalid = !whyInvalid.isEmpty();
    if (shown.isValid() && shown.toString() == whyInvalid) {
        return;
    }
    if (invalid && shown.isValid() && !shown.toString().isEmpty()) {
        // Still red: only the reason changed.
        AccessibleValue::setInvalidReason(field, whyInvalid);
        return;
    }
    if (invalid) {
        // Only the text role is set, so everything else keeps following the
        // inherited palette; a disabled field keeps its greyed text.
        QPalette palette;
        const QColor red = invalidTextColour(field->palette());
        palette.setColor(QPalette::Active, QPalette::Text, red);
        palette.setColor(QPalette::Inactive, QPalette::Text, red);
        field->setPalette(palette);
    } else {
        field->setPalette(QPalette());
    }
    AccessibleValue::setInvalidReason(field, whyInvalid);
}
