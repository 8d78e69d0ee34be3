// Reordering from the keyboard, the same in the Macro editor's step list and
// the panel editor's item list: Alt+Up and Alt+Down typed into a row's
// controls, the handle's focus and name, and what a screen reader hears of
// a row's place and of a move.
#include "EditorTestSupport.h"
#include "MemberEditorTestSupport.h"

#include "editors/DragHandle.h"
#include "fields/DelayField.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QToolButton>

using namespace DBSchemaV1;

namespace {

template <class Kind> class MemberListKeyboardTest : public ::testing::Test {
protected:
    // Shows the list of `kind` in an active window, `widget` focused.
    void focus(Kind& kind, QWidget* widget) {
        showAndFocus(*kind.form, widget);
        ASSERT_TRUE(waitUntil([&] { return widget->hasFocus(); }));
    }

    EditorStore store;
};

using Kinds = ::testing::Types<MacroSteps, PanelItems>;
TYPED_TEST_SUITE(MemberListKeyboardTest, Kinds);

QString nameOf(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

QString descriptionOf(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

// A handle's description: its row's place and the keys that move the row.
QString handleDescription(const char* place) {
    return QString::fromLatin1(place) + QStringLiteral(". Alt+Up or Alt+Down moves it");
}

// What a screen reader is told has the keyboard focus in `widget`'s window.
QAccessibleInterface* focusedInterface(QWidget* widget) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(widget->window());
    return window != nullptr ? window->focusChild() : nullptr;
}

} // namespace

TYPED_TEST(MemberListKeyboardTest, AltUpAndDownMoveTheFocusedRowOnePlaceAsADropWould) {
    // Gaps close at the first move, as after a drop.
    TypeParam kind(this->store, {0, 2, 5});
    auto* c = kind.members[2];
    DragHandle* handle = kind.rowOf(c)->dragHandle();
    this->focus(kind, handle);

    struct Step {
        Qt::Key key;
        const char* order;
        std::vector<std::int64_t> numbers;
    };
    const Step steps[] = {
        {Qt::Key_Up, "ACB", {0, 1, 2}},   {Qt::Key_Up, "CAB", {0, 1, 2}},
        {Qt::Key_Up, "CAB", {0, 1, 2}}, // at the top already
        {Qt::Key_Down, "ACB", {0, 1, 2}}, {Qt::Key_Down, "ABC", {0, 1, 2}},
        {Qt::Key_Down, "ABC", {0, 1, 2}}, // at the bottom already
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.order);
        ASSERT_TRUE(typeKey(step.key, Qt::AltModifier));
        EXPECT_EQ(memberOrder(kind), QString::fromLatin1(step.order));
        EXPECT_EQ(memberNumbers(kind), step.numbers);
        EXPECT_TRUE(handle->hasFocus()) << "the focus stays on the moved row";
        // The rows stand in the new order.
        EXPECT_TRUE(waitUntil([&] { return rowsStandInOrder(kind); }));
    }

    // Without Alt the arrows move nothing.
    ASSERT_TRUE(typeKey(Qt::Key_Up));
    EXPECT_EQ(memberOrder(kind), QStringLiteral("ABC"));
}

TYPED_TEST(MemberListKeyboardTest, EveryControlOfARowMovesIt) {
    TypeParam kind(this->store, {0, 1, 2});
    MemberRow* row = kind.rowOf(kind.members[1]);
    auto* remove = row->template findChild<QToolButton*>();
    ASSERT_NE(remove, nullptr);
    this->focus(kind, remove);
    ASSERT_TRUE(typeKey(Qt::Key_Down, Qt::AltModifier));
    EXPECT_EQ(memberOrder(kind), QStringLiteral("ACB"));
    EXPECT_TRUE(remove->hasFocus());

    if (auto* delay = row->template findChild<DelayField*>()) {
        this->focus(kind, delay);
        ASSERT_TRUE(typeKey(Qt::Key_Up, Qt::AltModifier));
        EXPECT_EQ(memberOrder(kind), QStringLiteral("ABC"));
        EXPECT_TRUE(delay->hasFocus());
    }
}

TYPED_TEST(MemberListKeyboardTest, TheHandleIsATabStopNamedAfterItsMember) {
    TypeParam kind(this->store, {0, 1, 2});
    MemberRow* row = kind.rowOf(kind.members[1]);
    DragHandle* handle = row->dragHandle();
    EXPECT_TRUE(handle->focusPolicy() & Qt::TabFocus);
    // A control a screen reader announces, not a filler it passes over, and
    // one that tells how to move its row without a mouse.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(handle);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_TRUE(face->state().focusable);
    EXPECT_EQ(nameOf(handle), QStringLiteral("Move B"));
    EXPECT_EQ(descriptionOf(handle), handleDescription("2 of 3"));
    EXPECT_EQ(nameOf(row), QStringLiteral("B"));
    EXPECT_EQ(descriptionOf(row), QStringLiteral("2 of 3"));
    EXPECT_EQ(handle->toolTip(), QStringLiteral("Drag to reorder"));

    // Tab reaches it from the control before it, the previous row's last.
    auto* before = kind.rowOf(kind.members[0])->template findChildren<QToolButton*>().last();
    this->focus(kind, before);
    ASSERT_TRUE(typeKey(Qt::Key_Tab));
    EXPECT_TRUE(handle->hasFocus());
    saveScreenshot(kind.form.get(), QStringLiteral("member-handle-focused-") +
                                        QString::fromLatin1(typeid(TypeParam).name()));

    // A renamed member renames its handle.
    kind.members[1]->request()->setName(QStringLiteral("Pump"));
    EXPECT_TRUE(waitUntil([&] { return nameOf(handle) == QStringLiteral("Move Pump"); }));
}

// Screen readers speak a changed description of the focused control: the
// place in every control's description is how a move is heard.
TYPED_TEST(MemberListKeyboardTest, AMoveIsHeardWhereTheFocusIs) {
    TypeParam kind(this->store, {0, 1, 2});
    MemberRow* row = kind.rowOf(kind.members[2]);
    DragHandle* handle = row->dragHandle();
    auto* remove = row->template findChild<QToolButton*>();
    this->focus(kind, handle);
    EXPECT_EQ(descriptionOf(remove), QStringLiteral("C, 3 of 3"));

    ASSERT_TRUE(typeKey(Qt::Key_Up, Qt::AltModifier));
    EXPECT_EQ(descriptionOf(handle), handleDescription("2 of 3"));
    EXPECT_EQ(descriptionOf(row), QStringLiteral("2 of 3"));
    EXPECT_EQ(descriptionOf(remove), QStringLiteral("C, 2 of 3"));
    // The row it passed tells its new place too.
    EXPECT_EQ(descriptionOf(kind.rowOf(kind.members[1])), QStringLiteral("3 of 3"));

    this->focus(kind, remove);
    ASSERT_TRUE(typeKey(Qt::Key_Up, Qt::AltModifier));
    EXPECT_EQ(descriptionOf(remove), QStringLiteral("C, 1 of 3"));
    EXPECT_EQ(descriptionOf(handle), handleDescription("1 of 3"));
    EXPECT_EQ(descriptionOf(kind.rowOf(kind.members[0])), QStringLiteral("2 of 3"));
}

// A row removed with its remove button from the keyboard hands the focus on
// within the list: to the next row's remove button, else the previous row's,
// else the list itself, which a screen reader names and calls empty.
TYPED_TEST(MemberListKeyboardTest, RemovingTheFocusedRowKeepsTheFocusInTheList) {
    TypeParam kind(this->store, {0, 1, 2});
    const auto removeButtonOf = [&kind](int member) {
        return kind.rowOf(kind.members[member])->template findChild<QToolButton*>();
    };
    const QString removeName = nameOf(removeButtonOf(0));
    this->focus(kind, removeButtonOf(1));

    struct Step {
        const char* order;     // left after the press
        const char* described; // what the focused remove button then tells
    };
    const Step steps[] = {{"AC", "C, 2 of 2"}, {"A", "A, 1 of 1"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.order);
        ASSERT_TRUE(typeKey(Qt::Key_Space));
        ASSERT_TRUE(
            waitUntil([&] { return memberOrder(kind) == QString::fromLatin1(step.order); }));
        ASSERT_TRUE(waitUntil([&] {
            QAccessibleInterface* focused = focusedInterface(kind.form.get());
            return focused != nullptr &&
                   focused->text(QAccessible::Description) == QString::fromLatin1(step.described);
        }));
        QAccessibleInterface* focused = focusedInterface(kind.form.get());
        EXPECT_EQ(focused->text(QAccessible::Name), removeName);
        EXPECT_TRUE(focused->state().focused);
    }
    saveScreenshot(kind.form.get(), QStringLiteral("member-removed-focus-") +
                                        QString::fromLatin1(typeid(TypeParam).name()));

    // The last row goes: the list takes the focus, and shows it.
    ASSERT_TRUE(typeKey(Qt::Key_Space));
    ASSERT_TRUE(waitUntil([&] { return kind.sorted().isEmpty(); }));
    MemberListView* list = kind.list();
    ASSERT_TRUE(waitUntil([&] { return list->hasFocus(); }));
    QAccessibleInterface* focused = focusedInterface(kind.form.get());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->object(), list);
    EXPECT_EQ(focused->role(), QAccessible::Grouping);
    EXPECT_EQ(focused->text(QAccessible::Name), list->title()->text());
    EXPECT_EQ(focused->text(QAccessible::Description), list->emptyText()->text());
    saveScreenshot(kind.form.get(), QStringLiteral("member-list-emptied-focus-") +
                                        QString::fromLatin1(typeid(TypeParam).name()));
    // Tab goes on from there to the list's own first control.
    ASSERT_TRUE(typeKey(Qt::Key_Tab));
    EXPECT_TRUE(list->isAncestorOf(QApplication::focusWidget()));
}

// A row that goes while the focus is elsewhere leaves the focus alone.
TYPED_TEST(MemberListKeyboardTest, RemovingAnotherRowLeavesTheFocusWhereItIs) {
    TypeParam kind(this->store, {0, 1, 2});
    DragHandle* handle = kind.rowOf(kind.members[0])->dragHandle();
    this->focus(kind, handle);
    kind.rowOf(kind.members[1])->template findChild<QToolButton*>()->click();
    ASSERT_TRUE(waitUntil([&] { return memberOrder(kind) == QStringLiteral("AC"); }));
    EXPECT_TRUE(handle->hasFocus());
}
