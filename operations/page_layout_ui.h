#pragma once

// Sizes and spacing that the operation pages share.

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSizePolicy>

#include "operations/apply_button_ui.h"

namespace stravo {

/// A caption as a screen reader says it: without the mark of its access key and the colon
/// that points at its field.
inline QString SpokenCaption(QString caption) {
    caption.remove(QLatin1Char('&'));
    caption = caption.simplified();
    if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    return caption;
}

/// Gives each field that a label of `page` is the buddy of the label's caption as its name for
/// screen readers, unless it has one.
inline void NameFieldsByTheirLabels(QWidget& page) {
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        QWidget* field = label->buddy();
        if (field != nullptr && field->accessibleName().isEmpty()) {
            field->setAccessibleName(SpokenCaption(label->text()));
        }
    }
}

/// An apply button with a picture only: 23 by 22 pixels, more only where the style needs it.
/// Screen readers call it "Apply Change" and the caption of the command it applies.
inline TApplyButton* MakeSmallApplyButton(const QLabel* caption, QWidget* parent) {
    auto* button = new TApplyButton({}, QStringLiteral("Apply Change"), parent);
    button->setAccessibleName(
        QStringLiteral("Apply Change: %1").arg(SpokenCaption(caption->text())));
    button->setMinimumSize(23, 22);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

/// An apply button with a picture and a caption, at least `width` by 22 pixels.
inline TApplyButton* MakeCaptionedApplyButton(const QString& caption, int width, QWidget* parent) {
    auto* button = new TApplyButton(caption, QStringLiteral("Apply Change"), parent);
    button->setMinimumSize(width, 22);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

/// A check box of how a match is read ("Regular expression", "Match case"): off at start.
inline QCheckBox* MakePatternCheckBox(const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setChecked(false);
    return box;
}

/// Two check boxes side by side, at the left of their line.
inline QHBoxLayout* MakeCheckBoxRow(QCheckBox* first, QCheckBox* second) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(first);
    row->addWidget(second);
    row->addStretch(1);
    return row;
}

/// An empty row of `grid` that sets a section off from the one above it.
inline void AddSectionGap(QGridLayout& grid, int row) {
    constexpr int kSectionGap = 8;
    grid.setRowMinimumHeight(row, kSectionGap);
}

}  // namespace stravo
