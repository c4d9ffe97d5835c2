#pragma once

#include "shell/section.h"
#include "shell/workspace_context.h"

class QWidget;

// The builder column of the navigation table: where each section is bound to its screen. Sections
// whose screens are not part of the application yet show an empty state with the section's name.

// The section's name and icon in an empty state.
SectionView emptySectionView(Section section, QWidget* parent);

template <Section S>
SectionView buildEmptySection(QWidget* parent, const WorkspaceContext&)
{
    return emptySectionView(S, parent);
}

// The legal documents page, opening on the Privacy Policy tab.
SectionView buildLegalSection(QWidget* parent, const WorkspaceContext& context);
