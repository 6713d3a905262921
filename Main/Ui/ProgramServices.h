#pragma once
// Every service that the lower layers reach through an installed interface, for a program's start:
// the channel importers and their options windows, the order entry and refunds of the native
// importer, the customer list's writer and file import, the document engine, customer mail and its
// windows, the mailer, the marketplaces' shipped marking and the tracking pages. The scheduler and
// the main program both call it, so a window one of them opens finds what the other's would.
void InstallProgramServices();
