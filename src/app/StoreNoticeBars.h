// Puts a NoticeBar showing the store's problems (StoreProblemReporter) at the
// top of a window, above its content, and keeps it current.
#pragma once

class QMainWindow;
class StoreProblemReporter;

class StoreNoticeBars {
public:
    static void install(QMainWindow* window, StoreProblemReporter& reporter);
};
