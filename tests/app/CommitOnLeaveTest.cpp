// What a user types into a field that commits on Return or on leaving it is
// kept however they leave: by closing the window (the last one too), by
// quitting, or by choosing another record, which replaces the form. The field
// commits then exactly as a focus loss would have made it: a refused text
// commits nothing.
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "editors/ManagerWindow.h"
#include "fields/DelayField.h"
#include "fields/FunctionCodeField.h"
#include "fields/HexadecimalTextField.h"
#include "fields/QuantityField.h"
#include "fields/TCPPort.h"
#include "model/DBSchemaV1.h"

#include "editors/EditorTestSupport.h"
#include "support/EngineHarness.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QPointer>

#include <functional>
#include <memory>
#include <ostream>

using namespace DBSchemaV1;

namespace {

// What the user does after typing.
enum class Leaving {
    windowClosed,
    lastWindowClosed, // the program ends with it
    quitByShortcut,   // Ctrl+Q, with the focus still in the field
    quit,             // the Quit command as a signal or the session's end runs it
    otherRecordClicked,
    otherRecordSelected, // by the keyboard or a screen reader: the focus stays
};

const char* nameOf(Leaving leaving) {
    switch (leaving) {
    case Leaving::windowClosed:
        return "window closed";
    case Leaving::lastWindowClosed:
        return "last window closed";
    case Leaving::quitByShortcut:
        return "Ctrl+Q";
    case Leaving::quit:
        return "quit";
    case Leaving::otherRecordClicked:
        return "another record clicked";
    case Leaving::otherRecordSelected:
        return "another record selected";
    }
    return "";
}

// One kind of field: the manager window that shows it, the two records it
// lists (the edited one first), the field in the form, and the stored value
// as a fresh context reads it from the store.
struct FieldKind {
    const char* name;
    QString window;
    // Makes the edited record and another one; returns them.
    std::function<std::pair<DBEntity*, DBEntity*>(EngineStore&)> records;
    std::function<QLineEdit*(QWidget* form)> field;
    std::function<qint64(DBModelContext&, DBEntity* edited)> stored;
};

template <class T> T* fetchOne(DBModelContext& context, std::function<bool(const T&)> match) {
    auto found = context.fetch<T>({.predicate = std::move(match), .sortBy = {}, .fetchLimit = 1});
    return found && !found.value().isEmpty() ? found.value().first() : nullptr;
}

// A Request of `code` and another one, to select.
std::pair<DBEntity*, DBEntity*> twoRequests(EngineStore& store, std::uint8_t code) {
    auto* device = store.device(502);
    auto* function = store.function(code);
    auto* edited = store.request(device, function, [](DBModelRequest& r) {
        r.setName(QStringLiteral("A edited"));
        r.setModBusCoilQuantity(1);
        r.setModBusRegisterStartAddress(0x10);
        r.setModBusRegisterValue(0x0001);
    });
    auto* other = store.request(device, function,
                                [](DBModelRequest& r) { r.setName(QStringLiteral("B other")); });
    return {edited, other};
}

qint64 storedRequest(DBModelContext& context, DBEntity* edited,
                     qint64 (*read)(const DBModelRequest&)) {
    const QUuid id = static_cast<DBModelRequest*>(edited)->requestID();
    const auto* row = fetchOne<DBModelRequest>(
        context, [id](const DBModelRequest& r) { return r.requestID() == id; });
    return row != nullptr ? read(*row) : -1;
}

const FieldKind quantity{"quantity", AppWindows::requests,
                         [](EngineStore& s) { return twoRequests(s, 1); },
                         [](QWidget* form) { return form->findChild<QuantityField*>(); },
                         [](DBModelContext& c, DBEntity* e) {
                             return storedRequest(c, e, [](const DBModelRequest& r) -> qint64 {
                                 return r.modBusCoilQuantity();
                             });
                         }};

const FieldKind hexadecimalStart{
    "hexadecimal start", AppWindows::requests, [](EngineStore& s) { return twoRequests(s, 3); },
    [](QWidget* form) -> QLineEdit* {
        return findByAccessibleName<HexadecimalTextField>(form, QStringLiteral("Starting address"));
    },
    [](DBModelContext& c, DBEntity* e) {
        return storedRequest(
            c, e, [](const DBModelRequest& r) -> qint64 { return r.modBusRegisterStartAddress(); });
    }};

const FieldKind registerValue{
    "hexadecimal register value", AppWindows::requests,
    [](EngineStore& s) { return twoRequests(s, 6); },
    [](QWidget* form) -> QLineEdit* {
        return findByAccessibleName<HexadecimalTextField>(form, QStringLiteral("Register value"));
    },
    [](DBModelContext& c, DBEntity* e) {
        return storedRequest(
            c, e, [](const DBModelRequest& r) -> qint64 { return r.modBusRegisterValue(); });
    }};

const FieldKind delay{
    "delay", AppWindows::macros,
    [](EngineStore& s) -> std::pair<DBEntity*, DBEntity*> {
        auto* write = s.request(s.device(502), s.function(6));
        auto* edited = s.context().create<DBModelMacro>(QStringLiteral("A edited"),
                                                        QStringLiteral("A"), QString(), true);
        auto* step = s.context().create<DBModelMacroRequest>(edited, write, -5, 0);
        auto* other = s.context().create<DBModelMacro>(QStringLiteral("B other"),
                                                       QStringLiteral("B"), QString(), true);
        Q_UNUSED(step);
        return {edited, other};
    },
    [](QWidget* form) { return form->findChild<DelayField*>(); },
    [](DBModelContext& c, DBEntity* e) -> qint64 {
        const QUuid id = static_cast<DBModelMacro*>(e)->macroID();
        const auto* step = fetchOne<DBModelMacroRequest>(c, [id](const DBModelMacroRequest& s) {
            return s.macro() != nullptr && s.macro()->macroID() == id;
        });
        return step != nullptr ? step->delayPeriod() : -1;
    }};

const FieldKind port{"port", AppWindows::devices,
                     [](EngineStore& s) -> std::pair<DBEntity*, DBEntity*> {
                         auto* edited = s.device(1502);
                         edited->setName(QStringLiteral("A edited"));
                         auto* other = s.device(503);
                         other->setName(QStringLiteral("B other"));
                         return {edited, other};
                     },
                     [](QWidget* form) { return form->findChild<TCPPort*>()->field(); },
                     [](DBModelContext& c, DBEntity* e) -> qint64 {
                         const QUuid id = static_cast<DBModelDevice*>(e)->deviceID();
                         const auto* device = fetchOne<DBModelDevice>(
                             c, [id](const DBModelDevice& d) { return d.deviceID() == id; });
                         return device != nullptr ? device->modBusTCPPort() : -1;
                     }};

const FieldKind functionCode{"function code", AppWindows::functions,
                             [](EngineStore& s) -> std::pair<DBEntity*, DBEntity*> {
                                 auto* edited = s.function(3);
                                 edited->setName(QStringLiteral("A edited"));
                                 edited->setUserEditable(true);
                                 // Listed after the edited one also once it reads 99: the list is
                                 // by code.
                                 auto* other = s.function(120);
                                 other->setName(QStringLiteral("B other"));
                                 return {edited, other};
                             },
                             [](QWidget* form) { return form->findChild<FunctionCodeField*>(); },
                             [](DBModelContext& c, DBEntity* e) -> qint64 {
                                 const QUuid id = static_cast<DBModelFunction*>(e)->functionID();
                                 const auto* function =
                                     fetchOne<DBModelFunction>(c, [id](const DBModelFunction& f) {
                                         return f.functionID() == id;
                                     });
                                 return function != nullptr ? function->modBusFunctionValue() : -1;
                             }};

struct Case {
    const FieldKind* kind;
    // Typed into the emptied field, without Return.
    const char* typed;
    // The stored value afterwards.
    qint64 expected;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.kind->name << " typed \"" << c.typed << '"';
}

const Case cases[] = {
    {&quantity, "77", 77},
    {&quantity, "0", 1},  // refused: below 1
    {&quantity, "x7", 1}, // refused: not a number
    {&delay, "4321", 4321},
    {&delay, "12ms", -5}, // refused
    {&hexadecimalStart, "0x1F", 0x1F},
    {&hexadecimalStart, "zz", 0x10}, // refused at every keystroke
    {&registerValue, "beef", 0xBEEF},
    {&port, "8080", 8080},
    {&port, "", 502}, // an empty port commits the default
    {&functionCode, "99", 99},
    {&functionCode, "300", 3}, // refused: above 255
};

class CommitOnLeaveTest : public ::testing::TestWithParam<std::tuple<Case, Leaving>> {};

TEST_P(CommitOnLeaveTest, TheStoredValueIsWhatLeavingTheFieldCommits) {
    const auto& [c, leaving] = GetParam();
    EngineHarness harness;
    harness.store.settings();
    const auto [edited, other] = c.kind->records(harness.store);
    ASSERT_TRUE(harness.context().save());

    AppShell shell(harness.context(), harness.engine());
    shell.launch();
    QPointer<ManagerWindow> window =
        qobject_cast<ManagerWindow*>(shell.registry().openWindow(c.kind->window));
    ASSERT_NE(window, nullptr);
    window->select(edited);
    ASSERT_NE(window->form(), nullptr);
    QLineEdit* field = c.kind->field(window->form());
    ASSERT_NE(field, nullptr);

    // A quit saves by itself, as the application's context does: what it
    // stores is what the test reads, with no save of the test's own after it.
    const bool quits = leaving == Leaving::lastWindowClosed || leaving == Leaving::quitByShortcut ||
                       leaving == Leaving::quit;
    harness.context().setAutosaveEnabled(quits);
    showAndFocus(*window, field);
    clearField(field);
    QTest::keyClicks(field, QString::fromLatin1(c.typed));

    switch (leaving) {
    case Leaving::windowClosed:
        window->close();
        break;
    case Leaving::lastWindowClosed:
        // The chooser goes first, so that the manager is the last window.
        shell.registry().window(AppWindows::readRequestsWindow)->close();
        window->close();
        break;
    case Leaving::quitByShortcut:
        QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
        break;
    case Leaving::quit:
        shell.quit();
        break;
    case Leaving::otherRecordClicked: {
        QListView* list = window->list();
        const QModelIndexList rows =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                 QStringLiteral("B other"), 1, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(rows.first()).center());
        ASSERT_EQ(window->selection(), other);
        break;
    }
    case Leaving::otherRecordSelected:
        window->select(other);
        break;
    }
    if (leaving == Leaving::windowClosed || quits) {
        EXPECT_TRUE(waitUntil([&] { return window == nullptr; })) << "the window is closed";
    }
    // Whatever was still to come has come.
    processSomeTurns();

    if (quits) {
        EXPECT_FALSE(harness.context().hasChanges()) << "the quit's own save stored everything";
        harness.context().setAutosaveEnabled(false);
    } else {
        ASSERT_TRUE(harness.context().save());
    }
    const auto fresh = harness.store.container().makeContext();
    EXPECT_EQ(c.kind->stored(*fresh, edited), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    FieldsAndWaysOfLeaving, CommitOnLeaveTest,
    ::testing::Combine(::testing::ValuesIn(cases),
                       ::testing::Values(Leaving::windowClosed, Leaving::lastWindowClosed,
                                         Leaving::quitByShortcut, Leaving::quit,
                                         Leaving::otherRecordClicked,
                                         Leaving::otherRecordSelected)),
    [](const auto& info) {
        std::string name = std::string(std::get<0>(info.param).kind->name) + "_" +
                           std::get<0>(info.param).typed + "_" + nameOf(std::get<1>(info.param));
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name + "_" + std::to_string(info.index);
    });

} // namespace
