#include "fields/FocusOutCommitFilter.h"
#include "fields/DelayField.h"

#include "FieldTestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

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
    QSignalSpy lost(filter, &FocusOutCommitFilter::left);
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
    QObject::connect(filter, &FocusOutCommitFilter::left, [&lost] { ++lost; });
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

// Leaving a window or a form without a focus change: the field that has the
// window's focus commits, the others do not; nor does a field of another
// part of the window.
TEST(FocusOutCommitFilterLeaving, TheFocusedFieldOfTheScopeCommitsOnce) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* form = new QWidget(&window);
    auto* formLayout = new QVBoxLayout(form);
    auto* typing = new QLineEdit(form);
    auto* other = new QLineEdit(form);
    auto* outside = new QLineEdit(&window);
    formLayout->addWidget(typing);
    formLayout->addWidget(other);
    layout->addWidget(form);
    layout->addWidget(outside);
    int typingLeft = 0;
    int otherLeft = 0;
    int outsideLeft = 0;
    QObject::connect(new FocusOutCommitFilter(typing), &FocusOutCommitFilter::left,
                     [&typingLeft] { ++typingLeft; });
    QObject::connect(new FocusOutCommitFilter(other), &FocusOutCommitFilter::left,
                     [&otherLeft] { ++otherLeft; });
    QObject::connect(new FocusOutCommitFilter(outside), &FocusOutCommitFilter::left,
                     [&outsideLeft] { ++outsideLeft; });
    showAndFocus(window, typing);

    // The user went to another window: the field keeps its window's focus.
    sendFocusOut(typing, Qt::ActiveWindowFocusReason);
    EXPECT_EQ(typingLeft, 0);
    FocusOutCommitFilter::commitPending(form);
    EXPECT_EQ(typingLeft, 1);
    EXPECT_EQ(otherLeft, 0);
    EXPECT_EQ(outsideLeft, 0);

    outside->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(outsideLeft, 0);
    FocusOutCommitFilter::commitPending(form);
    EXPECT_EQ(typingLeft, 2) << "a focus loss commits as before";
    EXPECT_EQ(otherLeft, 0);
    EXPECT_EQ(outsideLeft, 0) << "the focus is outside the form";
}

// A field that commits one turn after its focus loss commits at once when
// its form goes in between, and only once.
TEST(FocusOutCommitFilterLeaving, AWaitingCommitRunsAtOnceAndNotAgain) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* next = new QLineEdit(&window);
    layout->addWidget(field);
    layout->addWidget(next);
    int left = 0;
    QObject::connect(new FocusOutCommitFilter(field, FocusOutCommitFilter::Timing::afterEvent),
                     &FocusOutCommitFilter::left, [&left] { ++left; });
    showAndFocus(window, field);
    next->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(left, 0) << "not within the focus change";
    FocusOutCommitFilter::commitPending(&window);
    EXPECT_EQ(left, 1);
    processSomeTurns();
    EXPECT_EQ(left, 1);

    field->setFocus(Qt::OtherFocusReason);
    next->setFocus(Qt::MouseFocusReason);
    processSomeTurns();
    EXPECT_EQ(left, 2) << "one event-loop turn after the focus loss";
}
