# Warnings and sanitizers apply to every target of the project, never to third-party code.
# Designated initializers that leave members at their defaults are intended here.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-qual
                    -Wold-style-cast -Wformat=2 -Wimplicit-fallthrough
                    -Wno-missing-field-initializers)
if(TAVLIN_WERROR)
    add_compile_options(-Werror)
endif()
if(TAVLIN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(TAVLIN_FUZZ)
    add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
