#pragma once
// The importers of the order types that live outside this library (the marketplaces, the shop
// carts, the storefront): the import controller asks for one by order type, and the program
// installs a maker for each type it has.
#include "Main/import/OrderImport.h"
#include "Platform/Afx/String.h"

#include <functional>
#include <memory>

// What the controller hands every importer it builds, in the order the importers take it.
struct OrderImporterValues {
    bool updateStockWhenPaid = false;
    CString importCurrency;
    long taxModel = -1;
    long settingsNumber = -1;
    CString site;
    bool importProductDetails = false;
    bool updateStockFromProducts = false;
    CString productSection;
    CString fileName;
    bool confirmEachOrder = false;
    // The type's own option; the controller sets the final value on the importer afterwards.
    bool overwriteExisting = false;
    double vatPercentage = 0.0;
    bool verbose = false;
    // Advanced by the importer; not owned.
    CString* nextInvoiceNumber = nullptr;
    CString* nextProductCode = nullptr;
    bool adjustShipVat = false;
    // The storefront's own values.
    bool unattended = false;
    double typeVatPercentage = 0.0;
};

using OrderImporterMaker = std::function<std::unique_ptr<COrderImport>(const OrderImporterValues&)>;

// Installed for the whole process; an empty maker uninstalls.
void SetOrderImporterMaker(int orderType, OrderImporterMaker maker);
// The importer of the order type; null when none is installed.
std::unique_ptr<COrderImport> MakeOrderImporter(int orderType, const OrderImporterValues& values);
