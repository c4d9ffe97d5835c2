#pragma once

class QWidget;

// After `page` first paints, loads the faces of the type scale and of the icons at the sizes the
// screens use, shapes a line in each and draws it off screen: one font per turn of the event
// loop, until done or until `page` goes. A page the user reads for a while (the sign-in page)
// thereby takes this work from the first build of the workspace, which would otherwise load every
// face in the single turn that builds it.
void warmFontsAfterFirstPaint(QWidget* page);
