#pragma once

// Sizes and spacing that the operation pages share.

#include <QGridLayout>
#include <QSizePolicy>

#include "operations/apply_button_ui.h"

namespace stravo {

/// An apply button with a picture only: 23 by 22 pixels, more only where the style needs it.
inline TApplyButton* MakeSmallApplyButton(QWidget* parent) {
    auto* button = new TApplyButton({}, QStringLiteral("Apply Change"), parent);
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

/// An empty row of `grid` that sets a section off from the one above it.
inline void AddSectionGap(QGridLayout& grid, int row) {
    constexpr int kSectionGap = 8;
    grid.setRowMinimumHeight(row, kSectionGap);
}

}  // namespace stravo
