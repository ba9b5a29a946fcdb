#pragma once
// The settings screen on a narrow screen (a phone upright): its two columns stacked, the
// general settings over the controls, in a box as narrow as the screen.

class SettingsPanel;

void fit_settings_to_narrow_screens(SettingsPanel* settings);
