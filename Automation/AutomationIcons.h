#pragma once
// The scheduler's icons, drawn by code: the window's clock and one tray picture per run state.
// Needs the Qt application; registering again does nothing.
void RegisterAutomationIcons();
