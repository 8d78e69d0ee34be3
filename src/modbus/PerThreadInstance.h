// The calling thread's one instance of a QObject class, made on first use.
// The application thread's is a child of the application, so it and what it
// still holds go while Qt is still there, not at exit; any other thread owns
// its own until the thread ends. T is made with its parent (or none); a class
// whose constructor is private befriends perThreadInstance<T>.
#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <memory>

template <class T> T& perThreadInstance() {
    thread_local QPointer<T> current;
    thread_local std::unique_ptr<T> owned;
    if (current == nullptr) {
        QCoreApplication* application = QCoreApplication::instance();
        if (application != nullptr && application->thread() == QThread::currentThread()) {
            current = new T(application);
        } else {
            owned.reset(new T(nullptr));
            current = owned.get();
        }
    }
    return *current;
}
