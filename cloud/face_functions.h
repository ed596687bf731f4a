#pragma once
// The server function behind the roster's photo cropper:
//   detectFace (callable) {imageBase64, w, h}, signed in
//     → {box: {x, y, w, h}} (fractions of the picture) for the largest face, or {} when none.
//     Errors: not signed in UNAUTHENTICATED; no readable picture INVALID_ARGUMENT "Image
//     illisible."; pictures over 8 MB INVALID_ARGUMENT.
// Registered only when the face cascade loads; the cropper treats a missing function as "no
// face". Thread-safe.

#include "base/result.h"
#include "cloud/face_detection.h"
#include "cloud/functions.h"

namespace troka::cloud {

void registerFaceFunctions(FunctionRegistry& registry, FaceDetector detector);

}  // namespace troka::cloud
