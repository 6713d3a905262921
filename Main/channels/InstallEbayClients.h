#pragma once
// Installs the eBay Trading API client as the import controller's orders client, as the account
// link's calls of the eBay type window and as the shipped marking's client, for the whole process.
void InstallEbayClients();
