#include "widgets/ElidedText.h"

#include "widgets/ElidedLabel.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>

namespace {

const QChar wrap(ElidedText::breakOpportunity);
const QChar notMarkup(ElidedText::notMarkup);

// What a tooltip is given: where it may wrap a long word (after every 40
// characters without a space, never inside a character of two halves or
// between a letter and its marks), and an invisible mark that keeps it from
// taking a text for markup.
TEST(ElidedText, ATooltipMayWrapAWordAfterEveryFortyCharacters) {
    const QString forty(40, u'x');
    const QString wrench = QString::fromUcs4(U"\U0001F527");
    const QString acute = QStringLiteral("\u0301");
    const struct {
        const char* what;
        QString text;
        QString shown;
    } cases[] = {
        {"forty", forty, forty},
        {"forty-one", forty + u'y', forty + wrap + u'y'},
        {"eighty-one", forty + forty + u'y', forty + wrap + forty + wrap + u'y'},
        {"words", forty + u' ' + forty, forty + u' ' + forty},
        {"a character of two halves at the fortieth place", QString(39, u'x') + wrench + u'y',
         QString(39, u'x') + wrench + wrap + u'y'},
        {"a mark after the fortieth letter", forty + acute + u'y', forty + acute + wrap + u'y'},
        {"markup", QStringLiteral("<b>Pump</b> &lt;"),
         QStringLiteral("<") + notMarkup + QStringLiteral("b>Pump<") + notMarkup +
             QStringLiteral("/b> &") + notMarkup + QStringLiteral("lt;")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ElidedText::toolTipText(c.text), c.shown);
    }
}

// Asks `widget` for its tooltip at its centre, as the mouse resting there
// does; what then shows, its places to wrap left out.
QString toolTipOf(QWidget* widget) {
    // A tooltip goes a moment after it is told to.
    QToolTip::hideText();
    EXPECT_TRUE(waitUntil([] { return shownToolTipLabel() == nullptr; }));
    const QPoint centre = widget->rect().center();
    QHelpEvent event(QEvent::ToolTip, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &event);
    return shownToolTip().remove(wrap).remove(notMarkup);
}

// While a name is cut, its tooltip shows it whole and as written: markup in
// a name from the store or a device is text, as it is in the label; a name
// that fits has no tooltip.
TEST(ElidedText, ACutNameShowsWholeAndAsWrittenInTheTooltip) {
    const QString names[] = {
        QStringLiteral("<b>Pump</b> of the north boiler house"),
        QStringLiteral("Valve &lt;2&gt; of the <i>south</i> boiler house"),
        QStringLiteral("Tank  levels, \u00abfirst\u00bb floor"),
        QString(500, u'W'),
    };
    ElidedLabel label;
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    for (const QString& name : names) {
        SCOPED_TRACE(name.left(40).toStdString());
        label.setText(name);
        label.resize(label.fontMetrics().horizontalAdvance(name) + 20, label.height());
        ASSERT_FALSE(label.isCut());
        EXPECT_EQ(toolTipOf(&label), QString()) << "whole: no tooltip";

        label.resize(120, label.height());
        ASSERT_TRUE(label.isCut());
        EXPECT_EQ(toolTipOf(&label), name);
        const QLabel* tip = shownToolTipLabel();
        ASSERT_NE(tip, nullptr);
        EXPECT_LE(tip->width(), label.screen()->geometry().width());
        saveScreenshot(const_cast<QLabel*>(tip),
                       QStringLiteral("elided-tooltip-%1").arg(&name - names));
        QToolTip::hideText();
    }
}

// A row's tooltip is its name and, on a line of its own, its caption.
TEST(ElidedText, ATooltipKeepsTheLineBetweenANameAndItsCaption) {
    QWidget row;
    row.resize(200, 40);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    const QString whole = QStringLiteral("Tank <1>\nBoiler PLC \u2014 Read Holding Registers");
    QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), row.mapToGlobal(QPoint(5, 5)));
    ElidedText::answerToolTip(event, &row, row.rect(), whole, true);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_EQ(shownToolTip().remove(wrap).remove(notMarkup), whole);

    // Once nothing is cut, the tooltip goes.
    QHelpEvent again(QEvent::ToolTip, QPoint(5, 5), row.mapToGlobal(QPoint(5, 5)));
    ElidedText::answerToolTip(again, &row, row.rect(), whole, false);
    EXPECT_FALSE(again.isAccepted());
    EXPECT_TRUE(waitUntil([] { return shownToolTipLabel() == nullptr; }));
}

} // namespace
