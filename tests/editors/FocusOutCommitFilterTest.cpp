#include "editors/FocusOutCommitFilter.h"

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
