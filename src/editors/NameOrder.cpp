#include "editors/NameOrder.h"

#include <QCollator>

int NameOrder::compare(const QString& a, const QString& b) {
    static const QCollator collator;
    const int order = collator.compare(a, b);
    return order != 0 ? order : QString::compare(a, b);
}
