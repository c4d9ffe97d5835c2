#pragma once

class ShellComposition;

// The composition root's answer to what the shell needs (shell_composition.h): the areas' screens,
// sheets and forms. One for the process; startApplication registers it, and so do the tests that
// build the composed application.
const ShellComposition& applicationComposition();
