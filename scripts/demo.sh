#!/bin/sh
# Builds the plug-in and renders the demo mix through it (Remove, Isolate, and
# Remove with the lifter) into out/demo/, printing how far voice and accompaniment went down.
set -e
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh build -- QuellarV20 quellar-render quellar-demo
build/bin/quellar-render --info
build/bin/quellar-demo out/demo
