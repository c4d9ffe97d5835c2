#pragma once

class QCalendarWidget;

// The calendar names its months and weekdays in the chosen language, from the language tables,
// and keeps it when the language changes while it is open. Days and years stay in Latin digits,
// as every other figure of the application.
void followLanguage(QCalendarWidget* calendar);
