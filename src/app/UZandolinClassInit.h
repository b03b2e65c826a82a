#pragma once
// The classes the product's factories create by name: both databases' plug-ins and the DB-to-DB
// session kinds. Called once at start-up, before the application object is built.

namespace zandolin {

void RegisterZandolinClasses();

} // namespace zandolin
