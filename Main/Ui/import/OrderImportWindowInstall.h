#pragma once
// The import controller's window behind the order-list window's import command, which cannot
// reach it itself (OrderImportWindow.h). A program that shows the order-list window calls this
// once at start.
void InstallOrderImportWindow();
