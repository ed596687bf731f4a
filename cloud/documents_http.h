#pragma once
// Routes the document REST API to DocumentService:
//   GET    …/documents/{path}                 document, or a collection's page of documents
//   PATCH  …/documents/{path}?updateMask.fieldPaths=…&currentDocument.exists=…
//   DELETE …/documents/{path}?currentDocument.updateTime=…
//   POST   …/documents/{collection}?documentId=…   create
//   POST   …/documents[/{parent}]:runQuery | :runAggregationQuery
//   POST   …/documents:batchGet | :commit | :beginTransaction | :rollback
// where … is /v1/projects/{project}/databases/(default).

#include "cloud/documents.h"
#include "cloud/http_util.h"
#include "net/http_server.h"

namespace troka::cloud {

void registerDocumentRoutes(net::HttpServer& server, DocumentService& documents,
                            Authenticate authenticate);

}  // namespace troka::cloud
