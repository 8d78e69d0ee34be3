#include "editors/FocusOutCommitFilter.h"
#include "editors/DelayField.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>

#include <ostream>

namespace {

struct ReasonCase {
    Qt::FocusReason reason;
    bool commits;
};

void PrintTo(const ReasonCase& c, std::ostream* out) {
    *out << "reason " << int(c.reason);
}

class FocusOutCommitFilterTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(FocusOutCommitFilterTest, CommitsOnlyWhenTheUserLeavesTheField) {
    QLineEdit field;
    auto* filter = new FocusOutCommitFilter(&field);
    QSignalSpy lost(filter, &FocusOutCommitFilter::focusLost);
    EXPECT_EQ(FocusOutCommitFilter::isCommittingReason(GetParam().reason), GetParam().commits);

    sendFocusOut(&field, GetParam().reason);
    EXPECT_EQ(lost.size(), GetParam().commits ? 1 : 0);

    // Gaining the focus is never a commit.
    QFocusEvent focusIn(QEvent::FocusIn, GetParam().reason);
    QCoreApplication::sendEvent(&field, &focusIn);
    EXPECT_EQ(lost.size(), GetParam().commits ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Reasons, FocusOutCommitFilterTest,
                         ::testing::Values(ReasonCase{Qt::MouseFocusReason, true},
                                           ReasonCase{Qt::TabFocusReason, true},
                                           ReasonCase{Qt::BacktabFocusReason, true},
                                           ReasonCase{Qt::ShortcutFocusReason, true},
                                           ReasonCase{Qt::OtherFocusReason, true},
                                           ReasonCase{Qt::PopupFocusReason, false},
                                           ReasonCase{Qt::ActiveWindowFocusReason, false}));

} // namespace

// A field's owner releases the filter in its destructor: the focus loss that
// QWidget's destructor causes afterwards must reach no commit.
TEST(FocusOutCommitFilterRelease, AReleasedFieldReportsNoFocusLoss) {
    QLineEdit field;
    auto* filter = new FocusOutCommitFilter(&field);
    int lost = 0;
    QObject::connect(filter, &FocusOutCommitFilter::focusLost, [&lost] { ++lost; });
    FocusOutCommitFilter::release(&field);
    sendFocusOut(&field, Qt::MouseFocusReason);
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(field.findChildren<FocusOutCommitFilter*>().isEmpty());
}

// Every field that commits on focus loss deletes cleanly while focused with
// text it has not committed (the sanitizer build sees a commit on a
// half-destroyed field).
TEST(FocusOutCommitFilterRelease, FocusedFieldsAreDeletedWithoutCommitting) {
    QWidget window;
    auto* delay = new DelayField(100, &window);
    int committed = 0;
    QObject::connect(delay, &DelayField::delayCommitted, [&committed] { ++committed; });
    showAndFocus(window, delay);
    QTest::keyClicks(delay, "5");
    delete delay;
    EXPECT_EQ(committed, 0);
}
