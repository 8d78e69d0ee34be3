/*
 * Drives the chooser window that lists Read Requests and hands the one picked to a callback. The
 * fixture builds an EngineStore with one Device named PLC and Function 3 named Read Holding
 * Registers, and readRequest() adds named Requests to it. It then opens the window with a callback
 * that only records each ReadRequestWindowID in `opened`. The tests read the rows back through the
 * window's list model and wait for store edits to reach it. They act through the Open button and
 * through keys or mouse clicks on the list view.
 */
#include "windows/ReadRequestsWindow.h"
#include "windows/ReadRequestListModel.h"

#include "engine/EngineStore.h"
#include "model/DBSchemaV1.h"
#include "support/WidgetTestSupport.h"
#include "widgets/ContentUnavailableView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QPushButton>

using namespace std::chrono_literals;
using DBSchemaV1::DBModelRequest;

namespace {

class Chooser : public ::testing::Test {
protected:
    // Every Request made by readRequest() shares this Device and this read Function, so only their
    // names tell the rows apart.
    Chooser() {
        device = store.device(502);
        device->setName(QStringLiteral("PLC"));
        read = store.function(3);
        read->setName(QStringLiteral("Read Holding Registers"));
    }

    DBModelRequest* readRequest(const QString& name) {
        DBModelRequest* request = store.request(device, read);
        request->setName(name);
        return request;
    }

    ReadRequestsWindow* open() {
        // The callback only records the ID, so a test sees what Open asked for without any result
        // window.
        window = std::make_unique<ReadRequestsWindow>(
            store.context(), [this](const ReadRequestWindowID& id) { opened.append(id); });
        window->show();
        return window.get();
    }

    QStringList names() const {
        // Display text of every row, in the model's order, which is also the order shown.
        QStringList names;
        const auto* model = window->listModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            names.append(model->index(row, 0).data().toString());
        }
        return names;
    }
    QPushButton* openButton() const {
        // Found by its accessible name, so the tests also check that the button carries that name.
        return findByAccessibleName<QPushButton>(window.get(), "Open");
    }
    QListView* list() const { return window->findChild<QListView*>(); }
    ContentUnavailableView* placeholder() const {
        return window->findChild<ContentUnavailableView*>();
    }
    void select(const QString& name) {
        // Looks the row up by its current name and makes it the list's current index; the tests
        // then read that as the window's selection.
        const int row = static_cast<int>(names().indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        list()->setCurrentIndex(window->listModel()->index(row, 0));
    }

    EngineStore store;
    DBSchemaV1::DBModelDevice* device = nullptr;
    DBSchemaV1::DBModelFunction* read = nullptr;
    std::unique_ptr<ReadRequestsWindow> window;
    QList<ReadRequestWindowID> opened;
};

} // namespace

TEST_F(Chooser, EmptyShowsThePlaceholderAndOpenIsDisabled) {
    // The only Request uses Function 6, which is not a read, so the list is empty.
    DBModelRequest* writing = store.request(device, store.function(6));
    writing->setName(QStringLiteral("A write"));
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Read Requests"));
    ASSERT_NE(placeholder(), nullptr);
    EXPECT_TRUE(placeholder()->isVisibleTo(window.get()));
    EXPECT_FALSE(list()->isVisibleTo(window.get()));
    EXPECT_EQ(placeholder()->title(), QStringLiteral("No Read Requests"));
    EXPECT_EQ(placeholder()->symbol(), QStringLiteral("list.bullet"));
    EXPECT_EQ(placeholder()->description(),
              QStringLiteral("There are no enabled Read Requests available."));
    ASSERT_NE(openButton(), nullptr);
    EXPECT_FALSE(openButton()->isEnabled());
    // The window keeps at least 400 by 300 even with nothing to list.
    EXPECT_GE(window->centralWidget()->width(), 400);
    EXPECT_GE(window->centralWidget()->height(), 300);
    saveScreenshot(window.get(), "chooser-empty");
}

TEST_F(Chooser, ListsOnlyEnabledReadRequestsWithADevice) {
    // Each row adds one Request and spoils it in one way; only the unspoiled one may be listed.
    struct Row {
        const char* name;
        std::function<void(DBModelRequest&)> spoil; // empty: listed
    };
    auto* write = store.function(16);
    // Function 4 gets the request type "read" in lower case; the test expects such a Request to be
    // left out, so the type must match exactly.
    auto* lowerCase = store.function(4);
    lowerCase->setRequestType(QStringLiteral("read"));
    const Row rows[] = {
        {"listed", {}},
        {"disabled",
         [](DBModelRequest& r) {
             r.setEnabled(false);
         }},
        {"no Device",
         [](DBModelRequest& r) {
             r.setDevice(nullptr);
         }},
        {"no Function",
         [](DBModelRequest& r) {
             r.setFunction(nullptr);
         }},
        {"Write Function",
         [write](DBModelRequest& r) {
             r.setFunction(write);
         }},
        {"lower-case read",
         [lowerCase](DBModelRequest& r) {
             r.setFunction(lowerCase);
         }},
    };
    for (const Row& row : rows) {
        DBModelRequest* request = readRequest(QString::fromLatin1(row.name));
        if (row.spoil) {
            row.spoil(*request);
        }
    }
    open();
    EXPECT_EQ(names(), QStringList{"listed"});
}

TEST_F(Chooser, RowsAreSortedAndCaptionedAndFollowEdits) {
    readRequest(QStringLiteral("Beta"));
    DBModelRequest* alpha = readRequest(QStringLiteral("Alpha"));
    open();
    // Rows are sorted by name, not by creation: Beta was made first.
    EXPECT_EQ(names(), (QStringList{"Alpha", "Beta"}));
    const QModelIndex first = window->listModel()->index(0, 0);
    // The caption, which screen readers also get as the accessible description, joins the Device
    // and Function names with an em dash.
    EXPECT_EQ(first.data(ReadRequestListModel::CaptionRole).toString(),
              QStringLiteral("PLC \u2014 Read Holding Registers"));
    EXPECT_EQ(first.data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("PLC \u2014 Read Holding Registers"));
    saveScreenshot(window.get(), "chooser-filled");

    device->setName(QStringLiteral("Boiler"));
    // Store edits reach the model later, so the test polls instead of checking at once.
    EXPECT_TRUE(waitUntil([&] {
        return window->listModel()->index(0, 0).data(ReadRequestListModel::CaptionRole) ==
               QStringLiteral("Boiler \u2014 Read Holding Registers");
    }));

    // A new Request shows up in its place; one that gets a Device later too.
    DBModelRequest* later = store.request(nullptr, read);
    // Made without a Device, Gamma stays out of the list until one is set; in the meantime
    // Aardvark sorts in ahead of Alpha.
    later->setName(QStringLiteral("Gamma"));
    readRequest(QStringLiteral("Aardvark"));
    EXPECT_TRUE(waitUntil([&] { return names() == QStringList{"Aardvark", "Alpha", "Beta"}; }));
    later->setDevice(device);
    EXPECT_TRUE(waitUntil([&] { return names().size() == 4; }));
    // Gamma sorts after Beta, so it lands at the end.
    EXPECT_EQ(names().last(), QStringLiteral("Gamma"));
    Q_UNUSED(alpha);
}

TEST_F(Chooser, SelectionFollowsTheRequestThroughARenameAndLeavesWithIt) {
    readRequest(QStringLiteral("Beta"));
    DBModelRequest* alpha = readRequest(QStringLiteral("Alpha"));
    open();
    EXPECT_FALSE(openButton()->isEnabled());
    select(QStringLiteral("Alpha"));
    EXPECT_TRUE(openButton()->isEnabled());
    EXPECT_EQ(window->selectedRequestID(), alpha->requestID());

    // Renaming moves Alpha from row 0 to row 1; the selection is kept by Request ID, so it moves
    // with the row.
    alpha->setName(QStringLiteral("Zulu"));
    EXPECT_TRUE(waitUntil([&] { return names() == QStringList{"Beta", "Zulu"}; }));
    EXPECT_EQ(window->selectedRequestID(), alpha->requestID());
    saveScreenshot(window.get(), "chooser-selected");
    EXPECT_EQ(list()->currentIndex().row(), 1);
    EXPECT_TRUE(list()->selectionModel()->isRowSelected(1, {}));
    EXPECT_TRUE(openButton()->isEnabled());

    // Disabling the Request removes its row, and the selection with it, which turns Open off.
    alpha->setEnabled(false);
    EXPECT_TRUE(waitUntil([&] { return names() == QStringList{"Beta"}; }));
    EXPECT_FALSE(openButton()->isEnabled());
    EXPECT_EQ(window->selectedRequest(), nullptr);
}

TEST_F(Chooser, OpenAsksForTheSelectedRequestsResultsAndTheChooserStays) {
    DBModelRequest* alpha = readRequest(QStringLiteral("Alpha"));
    open();
    select(QStringLiteral("Alpha"));
    // One click calls back once with the selected Request's ID, and leaves the chooser open and
    // the selection in place.
    QTest::mouseClick(openButton(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), ReadRequestWindowID{alpha->requestID()});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->selectedRequestID(), alpha->requestID());
}

TEST_F(Chooser, ReturnOrADoubleClickOnARowOpensItAsOpenDoes) {
    DBModelRequest* alpha = readRequest(QStringLiteral("Alpha"));
    DBModelRequest* beta = readRequest(QStringLiteral("Beta"));
    open();
    QApplication::setActiveWindow(window.get());
    list()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return list()->hasFocus(); }));

    // Down moves to a row and selects it; Return opens it.
    QTest::keyClick(list(), Qt::Key_Down);
    // The test expects the first Down to land on Alpha and the second on Beta.
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.back(), ReadRequestWindowID{beta->requestID()});
    EXPECT_EQ(window->selectedRequestID(), beta->requestID());

    // The focused row is opened, and selected, also when it was not.
    list()->selectionModel()->setCurrentIndex(window->listModel()->index(0, 0),
                                              QItemSelectionModel::Clear);
    // Clear left Alpha as the current row with nothing selected; Enter still opens the current row
    // and selects it.
    ASSERT_FALSE(window->selectedRequestID().has_value());
    QTest::keyClick(list(), Qt::Key_Enter);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.back(), ReadRequestWindowID{alpha->requestID()});
    EXPECT_EQ(window->selectedRequestID(), alpha->requestID());

    const QRect second = list()->visualRect(window->listModel()->index(1, 0));
    // A double-click: a press and release, then the second press.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, second.center());
    // The single click supplies the first press and release, so this double-click completes the
    // sequence a real user makes.
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.back(), ReadRequestWindowID{beta->requestID()});
    EXPECT_TRUE(window->isVisible());
}

TEST_F(Chooser, AFocusedRowIsDrawnSelectedOnlyWhenItIs) {
    readRequest(QStringLiteral("Alpha"));
    readRequest(QStringLiteral("Beta"));
    open();
    QApplication::setActiveWindow(window.get());
    list()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return list()->hasFocus(); }));
    const QModelIndex alpha = window->listModel()->index(0, 0);
    const QModelIndex beta = window->listModel()->index(1, 0);
    // Alpha becomes current, and so is drawn with focus, but it is not selected.
    list()->selectionModel()->setCurrentIndex(alpha, QItemSelectionModel::Clear);
    ASSERT_FALSE(list()->selectionModel()->isSelected(alpha));

    // A point inside the row, left of its text and inside its focus outline.
    const auto fill = [this](const QModelIndex& index) {
        // Samples five pixels in from the row's left edge at its vertical centre, scaled by the
        // image's device pixel ratio because the grab is in device pixels.
        const QImage image = list()->viewport()->grab().toImage();
        const QRect row = list()->visualRect(index);
        return image.pixelColor(QPoint(row.left() + 5, row.center().y()) *
                                image.devicePixelRatio());
    };
    const QColor base = list()->palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(fill(alpha), fill(beta)) << "focused but not selected looks like any other row";
    EXPECT_EQ(fill(alpha), base);
    saveScreenshot(window.get(), QStringLiteral("read-chooser-focused-unselected"));

    // Selecting the same focused row must change its fill away from the base colour.
    list()->selectionModel()->select(alpha, QItemSelectionModel::ClearAndSelect);
    EXPECT_NE(fill(alpha), base) << "selected";
    saveScreenshot(window.get(), QStringLiteral("read-chooser-focused-selected"));
}
