/*
 * Compares two names for sorting through one cached collator.
 */
#include "editors/NameOrder.h"

#include <QCollator>
#include <QLocale>

int NameOrder::compare(const QString& a, const QString& b) {
    static QCollator collator;
    // The collator is rebuilt only when the default locale has changed since the last call.
    if (collator.locale() != QLocale()) {
        collator = QCollator(QLocale());
    }
    const int order = collator.compare(a, b);
    return order != 0 ? order : QString::compare(a, b);
}
