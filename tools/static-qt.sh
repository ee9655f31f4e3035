# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# cache_root, prefix, key and qt_deb_version are the caller's (below).
# shellcheck disable=SC2154
# What tools/windows/build-qt and tools/web/build-qt share, sourced by both: the cache folder of
# the static Qt builds, one build at a time per key, and Debian's qt6-base source.
#
# The caller sets cache_root, prefix, key and qt_deb_version, and defines cache_ready (true when
# the prefix holds everything the builds need) and touch_up (adds what a complete Qt build lacks
# of that: files that are data only, not part of the key).

# Reuses a complete cache, or takes the build's lock (waiting for a run that holds it) so that
# the caller builds. A complete cache is used as it is, read-only: an ordinary user needs no
# write access to a cache that root filled. Where writing is needed and not possible, says what
# to do and stops.
static_qt_reuse_or_lock() {
  if cache_ready; then
    echo "$prefix"
    exit 0
  fi
  local who
  who="$(id -un 2>/dev/null || id -u)"
  cant_write() {
    {
      echo "build-qt: $1, and $who cannot write to $cache_root."
      echo "  Either build it once there as its owner (sudo $0),"
      echo "  or set VETREL_QT_CACHE to a folder of your own (it needs about 3 GB while building):"
      echo "    VETREL_QT_CACHE=\$HOME/.cache/vetrel make ..."
    } >&2
    exit 1
  }
  local what="the static Qt $prefix is not built yet"
  [ ! -f "$prefix/.complete" ] || what="the static Qt in $prefix lacks files of this version of the script"
  mkdir -p "$cache_root" 2>/dev/null || cant_write "$what"
  # One build at a time per key: a second run (a CI stage beside a make) waits for the first and
  # then finds its cache complete.
  { exec 9>>"$cache_root/.lock-$key"; } 2>/dev/null || cant_write "$what"
  if ! flock -n 9; then
    echo "build-qt: this Qt is being built by another run (started in the background, say); waiting for it"
    flock 9
  fi
  if [ -f "$prefix/.complete" ]; then
    [ -w "$prefix" ] || cant_write "$what"
    touch_up
    echo "$prefix"
    exit 0
  fi
}

# Debian's qt6-base source of the host's version, unpacked into ./src of the working folder, through
# a private apt configuration: deb-src lines with the URIs, suites and components of the
# machine's own Debian entry; the system's apt state stays untouched.
static_qt_fetch_source() { # work folder
  local work="$1"
  cd "$work" || exit 1
  [ ! -d src ] || return 0
  mkdir -p apt/lists/partial apt/sources.list.d apt/cache/archives/partial
  : > apt/sources.list
  write_src() { # uris suites components signed-by
    local signed="" uri suite
    [ -z "$4" ] || signed=" [signed-by=$4]"
    for uri in $1; do for suite in $2; do
      echo "deb-src$signed $uri $suite $3" >> apt/sources.list
    done; done
  }
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas, separated by empty lines; only Debian's own archive.
    awk -v RS= '{print $0 "\n\x1e"}' "$f" | while IFS= read -r -d $'\x1e' stanza; do
      uris="$(sed -n 's/^URIs:[[:space:]]*//p' <<<"$stanza")"
      suites="$(sed -n 's/^Suites:[[:space:]]*//p' <<<"$stanza")"
      comps="$(sed -n 's/^Components:[[:space:]]*//p' <<<"$stanza")"
      signed="$(sed -n 's/^Signed-By:[[:space:]]*//p' <<<"$stanza")"
      grep -q "debian-archive-keyring\|/debian" <<<"$signed $uris" || continue
      [ -n "$uris" ] && [ -n "$suites" ] && write_src "$uris" "$suites" "$comps" "$signed"
    done
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]*debian[^[:space:]]*\)[[:space:]]\+\(.*\)$/deb-src \1\2 \3/p' "$f" \
      >> apt/sources.list
  done
  [ -s apt/sources.list ] || { echo "build-qt: no Debian entry in the apt sources" >&2; exit 1; }
  local apt_opts=(-o Dir::Etc::SourceList="$work/apt/sources.list"
                  -o Dir::Etc::SourceParts="$work/apt/sources.list.d"
                  -o Dir::State::Lists="$work/apt/lists"
                  -o Dir::Cache="$work/apt/cache"
                  -o Debug::NoLocking=1)
  apt-get "${apt_opts[@]}" update -qq
  rm -rf fetch && mkdir fetch
  (cd fetch && apt-get "${apt_opts[@]}" source -qq "qt6-base=$qt_deb_version")
  mv "$(find fetch -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -1)" src
  rm -rf fetch
}

# Every bundled third-party library instead of the system's (there is none for the target):
# appended to the caller's features array, from the source's configure files.
static_qt_bundled_libraries() {
  local f
  mapfile -t system_features < <(grep -rhoE 'qt_feature\("system_[a-z0-9_]+"' src --include=configure.cmake \
    | sed -E 's/qt_feature\("(.*)"/\1/' | sort -u)
  for f in "${system_features[@]}"; do features+=("-DFEATURE_$f=OFF"); done
}

# Qt's own texts in other languages, from Debian's translations of the same Qt version
# (qt6-translations-l10n). Data only, so not part of the key.
static_qt_install_translations() {
  mkdir -p "$prefix/translations"
  cp /usr/share/qt6/translations/qtbase_*.qm "$prefix/translations/"
}
