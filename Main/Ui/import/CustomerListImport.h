#pragma once
// The customer writer and the customer file import behind the customer and supplier list of the
// catalog windows, which cannot reach the import themselves. A program that shows that list
// calls this once at start.
void InstallCustomerListServices();
