// Must not compile: state sees the tokens of ui/, never a widget of the kit.
#include "ui/app_button.h"
