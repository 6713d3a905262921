#pragma once
// Puts the channels' options windows behind the import controller window's options button (order
// types 8 osCommerce/CRE, 10 CubeCart, 1 eBay and 3 Amazon Seller Central). A program that shows
// that window calls it at start.
void InstallChannelOptionsWindows();
