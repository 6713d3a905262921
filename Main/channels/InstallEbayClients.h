#pragma once
// Installs the eBay Trading API client as the import controller's orders client and as the
// shipped marking's client, for the whole process.
void InstallEbayClients();
