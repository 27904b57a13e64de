#pragma once

// Dropping files on a widget as the desktop does, for the window tests.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <functional>

namespace stravo::testing {

/// Drags `urls` over the middle of `target` and releases them there; `beforeDrop` runs in
/// between. Qt hands the drag to the nearest widget that takes drops, and the drop to that
/// same widget. A refused drag fails the test and drops nothing.
inline void DropUrls(QWidget* target, const QList<QUrl>& urls,
                     const std::function<void()>& beforeDrop = {}) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the drag was refused";
    if (beforeDrop) beforeDrop();
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

}  // namespace stravo::testing
