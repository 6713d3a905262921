#pragma once
// Makes the channel importers known to the import controller, once at a program's start and in
// any test that imports a channel's file.
void InstallChannels();
